namespace QorelSharp
{
    /// <summary>Result of a function that acts.</summary>
    public enum Status
    {
        /// <summary>A required argument is null or empty, memory ran out, or the template
        /// does not parse.</summary>
        Failed = -1,
        /// <summary>Success.</summary>
        Ok = 0,
        /// <summary>A name, file or page was not found, or content was rejected.</summary>
        NotFound = 1,
    }

    /// <summary>Result of feeding a remote-control action to focus navigation.</summary>
    public enum ApplyResult
    {
        /// <summary>Unknown action, or a navigation step failed.</summary>
        Failed = -1,
        /// <summary>The focus moved, a sub-page was entered, or back/home completed.</summary>
        Handled = 0,
        /// <summary>Navigation has nothing to do with the action.</summary>
        NotHandled = 1,
        /// <summary>Confirm on an item without a sub-page: the host activates it.</summary>
        Activate = 2,
        /// <summary>Back or home at the root page: the host decides what leaving means.</summary>
        AtRoot = 3,
    }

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
