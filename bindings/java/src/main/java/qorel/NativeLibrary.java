package qorel;

/**
 * Loads the JNI glue, which binds every native method of {@link QorelNative} as it loads. The
 * system property {@code qorel.jni} may name the glue library's file; otherwise it is found as
 * {@code qorel_jni} on {@code java.library.path}. The glue needs libqorel on the loader's path.
 */
final class NativeLibrary {
  private NativeLibrary() {}

  static void load() {
    String file = System.getProperty("qorel.jni");
    if (file != null && !file.isEmpty()) {
      System.load(file);
    } else {
      System.loadLibrary("qorel_jni");
    }
  }
}
