namespace QorelSharp
{
    public static partial class QorelNative
    {
        // The library keeps one process-wide state and reuses its text buffers, so a
        // call and the copy of its text must not interleave with another thread's call.
        // The idiomatic layer takes the same lock around its call sequences.
        internal static readonly object Sync = new object();
    }
}
