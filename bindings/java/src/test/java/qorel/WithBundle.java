package qorel;

import static org.junit.Assert.fail;

import java.nio.file.Path;
import java.nio.file.Paths;
import org.junit.Before;

/** Every test starts from a fresh library state with the test bundle loaded. */
public abstract class WithBundle {
  /** A path that scripts/bindings-test.sh passes as a system property. */
  static Path path(String property) {
    String value = System.getProperty(property);
    if (value == null || value.isEmpty()) fail(property + " is not set");
    return Paths.get(value);
  }

  @Before
  public void loadBundle() {
    Qorel.reset();
    Qorel.loadBundleFile(path("qorel.bundle").toString());
  }
}
