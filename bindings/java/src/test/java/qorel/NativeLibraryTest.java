package qorel;

import static org.junit.Assert.assertEquals;

import org.junit.Test;

// The folder of the jar's natives that a JVM picks, from the os.name and
// os.arch it reports; Windows and macOS JVMs are not at hand here.
public class NativeLibraryTest {
  @Test
  public void platformFolderOfEachJvm() {
    String[][] cases = {
      {"Linux", "amd64", "linux-x86_64"},
      {"Linux", "aarch64", "linux-aarch64"},
      {"Linux", "arm", "linux-arm"},
      {"Windows 10", "amd64", "windows-x86_64"},
      {"Windows Server 2022", "amd64", "windows-x86_64"},
      {"Windows 11", "aarch64", "windows-aarch64"},
      {"Mac OS X", "aarch64", "macos-aarch64"},
    };
    for (String[] c : cases) {
      assertEquals(c[0] + " " + c[1], c[2], NativeLibrary.platform(c[0], c[1]));
    }
  }
}
