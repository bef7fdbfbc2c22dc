using System;

namespace QorelSharp
{
    /// <summary>A library call of the idiomatic layer answered with a failure status.</summary>
    public class QorelException : Exception
    {
        /// <summary>The status code the library returned.</summary>
        public int Code { get; }

        /// <summary>The status as an enum (codes outside it keep their number).</summary>
        public Status Status => (Status)Code;

        /// <summary>The library's last-error text right after the failure. The TV functions
        /// write it only when a render inside them failed.</summary>
        public string LastError { get; }

        public QorelException(string operation, int code, string lastError)
            : base(operation + " failed (" + code + ")" +
                   (string.IsNullOrEmpty(lastError) ? "" : ": " + lastError))
        {
            Code = code;
            LastError = lastError;
        }
    }
}
