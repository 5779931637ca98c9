package java.net;

/** An option's number as the socket natives read it: the first field of an object. */
final class OptionValue {
    int value;

    OptionValue(int value) {
        this.value = value;
    }
}
