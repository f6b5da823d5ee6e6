import SceneKit
import SwiftUI

struct GameView: View {
    var body: some View {
        SceneView(scene: GameScene.build(), options: [.allowsCameraControl, .autoenablesDefaultLighting])
            .ignoresSafeArea()
            .overlay(alignment: .topLeading) {
                Text(verbatim: "Space Race — space exploration")
                    .padding(8)
                    .background(Color.black.opacity(0.6))
                    .foregroundColor(.green)
            }
    }
}

enum GameScene {
    static func build() -> SCNScene {
        let scene = SCNScene()

        let floor = SCNNode(geometry: SCNBox(width: 40, height: 0.5, length: 40, chamferRadius: 0))
        floor.geometry?.firstMaterial?.diffuse.contents = NSColor.darkGray
        floor.position = SCNVector3(0, -0.25, 0)
        scene.rootNode.addChildNode(floor)

        let player = SCNNode(geometry: SCNSphere(radius: 0.5))
        player.geometry?.firstMaterial?.diffuse.contents = NSColor.systemBlue
        player.name = "player"
        player.position = SCNVector3(0, 1, 0)
        scene.rootNode.addChildNode(player)

        let camera = SCNNode()
        camera.camera = SCNCamera()
        camera.position = SCNVector3(0, 8, 12)
        camera.look(at: SCNVector3(0, 0, 0))
        scene.rootNode.addChildNode(camera)

        return scene
    }
}
