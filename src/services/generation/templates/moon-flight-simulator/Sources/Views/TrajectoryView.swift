import SwiftUI

/// Earth, Moon and the dashed transfer arc, with the craft riding the arc.
struct TrajectoryView: View {
    let progress: Double

    var body: some View {
        Canvas { context, size in
            let earth = CGPoint(x: 60, y: size.height * 0.55)
            let moon = CGPoint(x: size.width - 34, y: size.height * 0.42)
            let control = CGPoint(x: size.width * 0.5, y: size.height * 0.08)

            var arc = Path()
            arc.move(to: earth)
            arc.addQuadCurve(to: moon, control: control)
            context.stroke(arc, with: .color(.white.opacity(0.6)),
                           style: StrokeStyle(lineWidth: 2, dash: [6, 4]))

            context.fill(Path(ellipseIn: CGRect(x: earth.x - 44, y: earth.y - 44, width: 88, height: 88)),
                         with: .color(.blue))
            context.fill(Path(ellipseIn: CGRect(x: moon.x - 18, y: moon.y - 18, width: 36, height: 36)),
                         with: .color(.gray))

            if let craft = context.resolveSymbol(id: 0) {
                context.draw(craft, at: Self.point(from: earth, control: control, to: moon, at: progress))
            }
        } symbols: {
            Image(systemName: "airplane")
                .font(.title2)
                .foregroundColor(.yellow)
                .rotationEffect(.degrees(35 - 20 * progress))
                .tag(0)
        }
    }

    /// The point at fraction `t` of the quadratic Bézier curve.
    static func point(from start: CGPoint, control: CGPoint, to end: CGPoint, at t: Double) -> CGPoint {
        let u = 1 - t
        return CGPoint(x: u * u * start.x + 2 * u * t * control.x + t * t * end.x,
                       y: u * u * start.y + 2 * u * t * control.y + t * t * end.y)
    }
}
