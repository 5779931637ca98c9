package java.awt;

/*
 * What places the components of a container.  A container tells its
 * manager of a component added with a name (add(String, Component)) and
 * of every component it loses; the manager places them all when the
 * container is laid out, and says how large the container would like to
 * be and must be to hold them.
 */
public interface LayoutManager {
    void addLayoutComponent(String name, Component comp);

    void removeLayoutComponent(Component comp);

    Dimension preferredLayoutSize(Container parent);

    Dimension minimumLayoutSize(Container parent);

    void layoutContainer(Container parent);
}
