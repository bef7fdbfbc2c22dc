package qorel;

import java.nio.charset.StandardCharsets;

/**
 * Texts cross the boundary as UTF-8 byte arrays in both directions: the JNI string functions use
 * modified UTF-8, which differs from UTF-8 for U+0000 and for characters beyond U+FFFF.
 */
final class Utf8 {
  private Utf8() {}

  /** The UTF-8 bytes of text (the glue adds the terminating zero); null for null. */
  static byte[] in(String text) {
    return text == null ? null : text.getBytes(StandardCharsets.UTF_8);
  }

  /** The text of bytes the glue copied from the library; null for NULL. */
  static String out(byte[] bytes) {
    return bytes == null ? null : new String(bytes, StandardCharsets.UTF_8);
  }
}
