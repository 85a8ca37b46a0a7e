// The model exporters: two console commands that write a model file (".bin") back out as
// Wavefront OBJ text with a material library, named after the model without folder and
// extension and written into the base folder.
//
//     exportobj models/crate.bin       // crate.mtl, and crate_node00.obj ... one file per node
//     exportanimobj models/beast.bin   // beast.obj and beast.mtl: the node tree posed by the
//                                      // first key of anims/beast_anim.bin's first animation
//
// Positions are scaled back by 1/256 but not turned back (the converter's turn stays). exportobj
// writes the texture coordinates as the model holds them in memory (v already flipped by the
// reader), exportanimobj flips them back (1 - v), so the two files differ in v. Each node file
// of exportobj numbers its vertices from 1; exportanimobj numbers them across the whole file.
// Nodes without a mesh object (bones) write nothing; the first mesh object of each node is
// written. A model the model reader refuses exports nothing. Main thread only.
#pragma once

namespace zanModelExport {

// The whole commands; false when nothing was exported (the reason printed, or the model or the
// animation missing).
bool ExportObj(const char *modelPath);
bool ExportAnimObj(const char *modelPath);

} // namespace zanModelExport
