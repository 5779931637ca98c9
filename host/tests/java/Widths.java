// Measures text beyond the font's width table, which goes by the shell's
// runs: on a display with only Western fonts each character no listed set
// encodes is a '?' of the Western run.
public class Widths {
    public static void main(String[] args) {
        basis.awt.windows.WFontMetrics m = new basis.awt.windows.WFontMetrics(new java.awt.Font("Helvetica", 0, 12));
        int runs = m.stringWidth("ab\u0416\u65e5");
        System.out.println("by runs: " + (runs > 0 && runs == m.stringWidth("ab??")));
    }
}
