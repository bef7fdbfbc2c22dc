package qorel;

/** Result of a function that acts. */
public enum Status {
  /** A required argument is null or empty, memory ran out, or the template does not parse. */
  FAILED(-1),
  /** Success. */
  OK(0),
  /** A name, file or page was not found, or content was rejected. */
  NOT_FOUND(1);

  private final int code;

  Status(int code) {
    this.code = code;
  }

  /** The library's number for this status. */
  public int code() {
    return code;
  }

  /** The status of a library result; any other number means a library fault. */
  public static Status of(int code) {
    for (Status s : values()) {
      if (s.code == code) return s;
    }
    throw new IllegalStateException("qorel returned the undocumented status " + code);
  }
}
