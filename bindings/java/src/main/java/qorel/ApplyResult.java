package qorel;

/** Result of feeding a remote-control action to focus navigation. */
public enum ApplyResult {
  /** Unknown action, or a navigation step failed. */
  FAILED(-1),
  /** The focus moved, a sub-page was entered, or back/home completed. */
  HANDLED(0),
  /** Navigation has nothing to do with the action. */
  NOT_HANDLED(1),
  /** Confirm on an item without a sub-page: the host activates it. */
  ACTIVATE(2),
  /** Back or home at the root page: the host decides what leaving means. */
  AT_ROOT(3);

  private final int code;

  ApplyResult(int code) {
    this.code = code;
  }

  /** The library's number for this result. */
  public int code() {
    return code;
  }

  /** The result of a library answer; any other number means a library fault. */
  public static ApplyResult of(int code) {
    for (ApplyResult r : values()) {
      if (r.code == code) return r;
    }
    throw new IllegalStateException("qorel_focus_apply returned the undocumented result " + code);
  }
}
