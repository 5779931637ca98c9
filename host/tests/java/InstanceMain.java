// A main(String[]) that belongs to an instance.
public class InstanceMain {
    public void main(String[] args) {
    }
}
