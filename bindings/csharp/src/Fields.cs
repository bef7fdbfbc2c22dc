using System.Collections.Generic;
using System.Collections.ObjectModel;

namespace QorelSharp
{
    /// <summary>A read-only snapshot of named text fields; null for an absent field.</summary>
    public abstract class FieldSet
    {
        readonly IReadOnlyDictionary<string, string> fields;

        internal FieldSet(IDictionary<string, string> fields)
        {
            this.fields = new ReadOnlyDictionary<string, string>(fields);
        }

        /// <summary>Every field read, by its library name.</summary>
        public IReadOnlyDictionary<string, string> Fields => fields;

        /// <summary>One field by its library name; null when absent or not read.</summary>
        public string this[string name]
        {
            get
            {
                string value;
                return name != null && fields.TryGetValue(name, out value) ? value : null;
            }
        }

        internal int Number(string name)
        {
            int value;
            return int.TryParse(this[name], out value) ? value : -1;
        }
    }
}
