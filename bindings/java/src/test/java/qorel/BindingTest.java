package qorel;

import static org.junit.Assert.assertEquals;

import java.io.File;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.TreeSet;
import java.util.jar.JarFile;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.Test;

public class BindingTest {
  @Test
  public void everyHeaderFunctionIsANativeMethod() throws Exception {
    String header =
        new String(Files.readAllBytes(WithBundle.path("qorel.header")), StandardCharsets.UTF_8);
    TreeSet<String> declared = new TreeSet<>();
    Matcher m = Pattern.compile("QOREL_API[^;]*?\\b(qorel_\\w+)\\s*\\(").matcher(header);
    while (m.find()) declared.add(m.group(1));
    // Loading the class loads the glue, which binds every native method or fails the load.
    TreeSet<String> natives = new TreeSet<>();
    for (Method method : QorelNative.class.getDeclaredMethods()) {
      if (Modifier.isNative(method.getModifiers())) natives.add(method.getName());
    }
    assertEquals(declared, natives);
  }

  @Test
  public void staticTextsComeFromTheLibrary() throws Exception {
    assertEquals("1.1.1", Qorel.version());
    // Read from qorel.jar itself: the tests' jar shares the package, and the
    // package takes the manifest of whichever jar loads a class of it first.
    File jar = new File(Qorel.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    try (JarFile file = new JarFile(jar)) {
      assertEquals(file.getManifest().getMainAttributes().getValue("Implementation-Version"),
                   Qorel.libraryVersion());
    }
    assertEquals("confirm", QorelNative.actionFromCec(0));
  }

  @Test
  public void everyNativeMethodHasAPublicWrapper() {
    TreeSet<String> wrappers = new TreeSet<>();
    for (Method method : QorelNative.class.getDeclaredMethods()) {
      if (Modifier.isPublic(method.getModifiers())) wrappers.add(method.getName().toLowerCase());
    }
    for (Method method : QorelNative.class.getDeclaredMethods()) {
      if (!Modifier.isNative(method.getModifiers())) continue;
      String name = method.getName().substring("qorel_".length()).replace("_", "");
      assertEquals(method.getName(), true, wrappers.contains(name));
    }
  }
}
