package qorel;

/** One search result: a deep link to an item and the texts to show. */
public final class SearchResult {
  private final String template;
  private final String page;
  private final String item;
  private final String text;
  private final String section;
  private final int rank;

  private SearchResult(int i) {
    template = QorelNative.searchField(i, "template");
    page = QorelNative.searchField(i, "page");
    item = QorelNative.searchField(i, "item");
    text = QorelNative.searchField(i, "text");
    section = QorelNative.searchField(i, "section");
    rank = Integer.parseInt(QorelNative.searchField(i, "rank"));
  }

  static SearchResult read(int i) {
    return new SearchResult(i);
  }

  public String template() {
    return template;
  }

  /** Page path of the item's page, empty for the root page. */
  public String page() {
    return page;
  }

  /** The item's key on its page. */
  public String item() {
    return item;
  }

  /** The item's displayed text. */
  public String text() {
    return text;
  }

  /** The displayed text of the item's section. */
  public String section() {
    return section;
  }

  /** 0 the whole text matched, 1 the start of a word, 2 anywhere. */
  public int rank() {
    return rank;
  }

  /** Opens the result's page with its item focused. */
  public boolean open() {
    return Focus.open(template, page, item);
  }
}
