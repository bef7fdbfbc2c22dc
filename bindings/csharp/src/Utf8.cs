using System;
using System.Runtime.InteropServices;
using System.Text;

namespace QorelSharp
{
    // Texts cross the boundary as UTF-8 bytes in both directions; the runtime's own
    // string marshalling is not UTF-8 on every platform.
    internal static class Utf8
    {
        // A zero-terminated UTF-8 copy of text; null for null.
        internal static byte[] In(string text)
        {
            if (text == null) return null;
            var bytes = new byte[Encoding.UTF8.GetByteCount(text) + 1];
            Encoding.UTF8.GetBytes(text, 0, text.Length, bytes, 0);
            return bytes;
        }

        // A managed copy of the library's text up to its zero byte; null for NULL.
        // The library reuses the memory behind the pointer, so this copies at once.
        internal static string Out(IntPtr text)
        {
            if (text == IntPtr.Zero) return null;
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0) length++;
            var bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }
    }
}
