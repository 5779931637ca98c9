package lk;

/** Inherits its superclass's finalizer. */
public class FinishingSub extends Finishing {
}
