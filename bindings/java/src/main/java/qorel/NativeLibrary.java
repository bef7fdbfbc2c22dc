package qorel;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.BufferedReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * Loads the JNI glue, which binds every native method of {@link QorelNative} as it loads. In
 * this order: the file named by the system property {@code qorel.jni}; {@code qorel_jni} on
 * {@code java.library.path} (the glue then needs libqorel on the loader's path); else the
 * copies inside the jar, under {@code natives/<os>-<arch>/}, which are extracted to a temporary
 * folder and loaded library first, glue last, in the order of that folder's {@code files} list.
 */
final class NativeLibrary {
  private NativeLibrary() {}

  static void load() {
    String file = System.getProperty("qorel.jni");
    if (file != null && !file.isEmpty()) {
      System.load(file);
      return;
    }
    try {
      System.loadLibrary("qorel_jni");
    } catch (UnsatisfiedLinkError notOnPath) {
      if (!loadFromJar()) {
        throw notOnPath;
      }
    }
  }

  /** "linux-x86_64", "linux-aarch64", "linux-arm", "windows-x86_64", ... */
  static String platform() {
    return platform(System.getProperty("os.name", ""), System.getProperty("os.arch", ""));
  }

  /** The folder under natives/ for these values of os.name and os.arch. */
  static String platform(String name, String architecture) {
    String os = name.toLowerCase(Locale.ROOT);
    String arch = architecture.toLowerCase(Locale.ROOT);
    String osName = os.startsWith("windows") ? "windows" : os.startsWith("mac") ? "macos" : "linux";
    String archName;
    if (arch.equals("amd64") || arch.equals("x86_64")) {
      archName = "x86_64";
    } else if (arch.equals("aarch64") || arch.equals("arm64")) {
      archName = "aarch64";
    } else if (arch.startsWith("arm")) {
      archName = "arm";
    } else {
      archName = arch;
    }
    return osName + "-" + archName;
  }

  private static boolean loadFromJar() {
    String dir = "/natives/" + platform() + "/";
    List<String> files = readList(dir + "files");
    if (files.isEmpty()) {
      return false;
    }
    try {
      File target = Files.createTempDirectory("qorel-natives").toFile();
      target.deleteOnExit();
      List<File> extracted = new ArrayList<>();
      for (String name : files) {
        File out = new File(target, name);
        try (InputStream in = NativeLibrary.class.getResourceAsStream(dir + name)) {
          if (in == null) {
            throw new UnsatisfiedLinkError("qorel: " + dir + name + " is missing from the jar");
          }
          Files.copy(in, out.toPath(), StandardCopyOption.REPLACE_EXISTING);
        }
        out.deleteOnExit();
        extracted.add(out);
      }
      for (File f : extracted) {
        System.load(f.getAbsolutePath());
      }
      return true;
    } catch (IOException e) {
      throw new UnsatisfiedLinkError("qorel: cannot extract the native libraries: " + e);
    }
  }

  private static List<String> readList(String resource) {
    List<String> names = new ArrayList<>();
    InputStream in = NativeLibrary.class.getResourceAsStream(resource);
    if (in == null) {
      return names;
    }
    try (BufferedReader r = new BufferedReader(new InputStreamReader(in, StandardCharsets.UTF_8))) {
      String line;
      while ((line = r.readLine()) != null) {
        if (!line.trim().isEmpty()) {
          names.add(line.trim());
        }
      }
    } catch (IOException e) {
      throw new UnsatisfiedLinkError("qorel: cannot read " + resource + ": " + e);
    }
    return names;
  }
}
