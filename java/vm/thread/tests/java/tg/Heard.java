package tg;

/* A class no test but the compiler's loads, so its loading is heard there. */
public class Heard {
}
