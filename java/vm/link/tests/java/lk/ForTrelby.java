package lk;

/** Looked up only by the loading-lock test, on a thread of its own. */
public class ForTrelby {
}
