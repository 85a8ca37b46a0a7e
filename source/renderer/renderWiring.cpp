/*
 * Calls the accessor of each renderer service and stores the address of the object it returns in
 * that service's global pointer. Other code reaches the services through those pointers, so this
 * must run before any of it does.
 */
#include "renderer/renderWiring.h"

#include "renderer/consoleView.h"
#include "renderer/lensFlares.h"
#include "renderer/material.h"
#include "renderer/matrixStack.h"
#include "renderer/model.h"
#include "renderer/postProcess.h"
#include "renderer/renderScreen.h"
#include "renderer/renderUtils.h"
#include "renderer/scene/renderScene.h"
#include "renderer/sessionFrame.h"
#include "renderer/sprite.h"
#include "renderer/vertexBatch.h"

void zanRender::Wire() {
    cConsoleView = &ConsoleView();
    cLensFlares = &LensFlares();
    cMaterials = &Materials();
    cMatrixStack = &MatrixStack();
    cModels = &Models();
    cPostProcess = &PostProcess();
    cScreen = &Screen();
    cSessionFrame = &SessionFrame();
    cSpriteManager = &SpriteManager();
    cVertexBatch = &VertexBatch();
    cScene = &Scene();
    cUtils = &Utils();
}
