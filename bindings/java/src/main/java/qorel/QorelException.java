package qorel;

/** A library call of the idiomatic layer answered with a failure status. */
public class QorelException extends RuntimeException {
  private static final long serialVersionUID = 1L;

  private final int code;
  private final String lastError;

  public QorelException(String operation, int code, String lastError) {
    super(operation + " failed (" + code + ")"
        + (lastError == null || lastError.isEmpty() ? "" : ": " + lastError));
    this.code = code;
    this.lastError = lastError;
  }

  /** The status code the library returned. */
  public int code() {
    return code;
  }

  /** The status as an enum. */
  public Status status() {
    return Status.of(code);
  }

  /**
   * The library's last-error text right after the failure. The TV functions write it only when
   * a render inside them failed.
   */
  public String lastError() {
    return lastError;
  }
}
