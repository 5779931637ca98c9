package jsj;

/* An abstract class: no script can construct it. */
public abstract class Shape {
}
