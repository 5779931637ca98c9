package tg;

/** A class only the compiler interface's test loads, so its loading is heard there first. */
public class Heard {
}
