// The renderer's wiring: each of its services behind its pointer. The program's start-up wiring
// calls it before the game's rooms are wired; the test programs that link the renderer call it
// before their first test. The GPU's pointers wait for the GL context (zanRHI::Wire).
//
//     zanRender::Wire();
//     zanRender::cMaterials->Find("textures/wall");
#pragma once

class zanBatchedVertices;
class zanConsoleView;
class zanLensFlaresManager;
class zanMaterialManager;
class zanMatrixStack;
class zanModelManager;
class zanRenderPostProcess;
class zanRenderScene;
class zanRenderScreen;
class zanRenderUtils;
class zanSessionFrame;
class zanSpriteManager;

namespace zanRender {
void Wire();

// The one object of each service, which Wire installs behind its pointer.
zanConsoleView &ConsoleView();
zanLensFlaresManager &LensFlares();
zanMaterialManager &Materials();
zanMatrixStack &MatrixStack();
zanModelManager &Models();
zanRenderPostProcess &PostProcess();
zanRenderScreen &Screen();
zanSessionFrame &SessionFrame();
zanSpriteManager &SpriteManager();
zanBatchedVertices &VertexBatch();
zanRenderScene &Scene();
zanRenderUtils &Utils();
} // namespace zanRender
