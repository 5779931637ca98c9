package lk;

/** Loaded only by the verification-mode test. */
public class Checked {
}
