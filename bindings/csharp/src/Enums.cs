namespace QorelSharp
{
    /// <summary>What a render node stands for.</summary>
    public enum NodeKind
    {
        /// <summary>A section (a Setting) of a page.</summary>
        Section,
        /// <summary>An item of a section.</summary>
        Item,
    }

    /// <summary>Focus movements.</summary>
    public enum Direction
    {
        Up,
        Down,
        Left,
        Right,
        PageUp,
        PageDown,
        First,
        Last,
    }
}
