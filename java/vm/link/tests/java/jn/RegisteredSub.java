package jn;

public class RegisteredSub extends Registered {
}
