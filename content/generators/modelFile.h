// The ".bin" model file as the generators write it: a node tree whose nodes hold mesh objects
// of surfaces, each surface a material path, 16-bit triangle indices and 32-byte vertices
// (position, texture coordinate, normal), every value little-endian.
//
//     genModel_t cube = MakeCubeModel(32.0f, "materials/demo/floor");
//     WriteModelFile("models", "staging/models/demo/cube.bin", cube);
//
// A surface without triangles stops after its triangle count; one without vertices after its
// vertex count. The bounds are the positions' own box unless the caller sets them.
#pragma once

#include "generatedFile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct genVertex_t {
    float position[3];
    float uv[2];
    float normal[3];
};

struct genSurface_t {
    std::string material;
    std::vector<int16_t> indices; // three per triangle
    std::vector<genVertex_t> vertices;
};

struct genMeshObject_t {
    std::vector<genSurface_t> surfaces;
};

struct genNode_t {
    std::vector<int16_t> children;
    std::vector<int16_t> variations;
    std::vector<genMeshObject_t> meshObjects;
};

struct genModel_t {
    std::vector<genNode_t> nodes;
    bool explicitBounds = false;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
};

inline void AppendModelU32(std::vector<uint8_t> &out, uint32_t value) {
    for (int i = 0; i < 4; i++) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline void AppendModelFloat(std::vector<uint8_t> &out, float value) {
    uint32_t bits = 0;
    memcpy(&bits, &value, 4);
    AppendModelU32(out, bits);
}

inline void AppendModelI16(std::vector<uint8_t> &out, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    out.push_back(static_cast<uint8_t>(bits));
    out.push_back(static_cast<uint8_t>(bits >> 8));
}

// The file's bytes.
inline std::vector<uint8_t> EncodeModelFile(const genModel_t &model) {
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
    bool any = false;
    for (const genNode_t &node : model.nodes) {
        for (const genMeshObject_t &mesh : node.meshObjects) {
            for (const genSurface_t &surface : mesh.surfaces) {
                for (const genVertex_t &v : surface.vertices) {
                    for (int i = 0; i < 3; i++) {
                        lo[i] = v.position[i] < lo[i] ? v.position[i] : lo[i];
                        hi[i] = v.position[i] > hi[i] ? v.position[i] : hi[i];
                    }
                    any = true;
                }
            }
        }
    }
    std::vector<uint8_t> out;
    AppendModelU32(out, 1);
    for (int i = 0; i < 3; i++) {
        AppendModelFloat(out, model.explicitBounds ? model.boundsMin[i] : any ? lo[i] : 0.0f);
    }
    for (int i = 0; i < 3; i++) {
        AppendModelFloat(out, model.explicitBounds ? model.boundsMax[i] : any ? hi[i] : 0.0f);
    }
    AppendModelU32(out, static_cast<uint32_t>(model.nodes.size()));
    for (const genNode_t &node : model.nodes) {
        AppendModelU32(out, static_cast<uint32_t>(node.children.size()));
        AppendModelU32(out, static_cast<uint32_t>(node.variations.size()));
        AppendModelU32(out, static_cast<uint32_t>(node.meshObjects.size()));
        for (int16_t child : node.children) {
            AppendModelI16(out, child);
        }
        for (int16_t variation : node.variations) {
            AppendModelI16(out, variation);
        }
        for (const genMeshObject_t &mesh : node.meshObjects) {
            AppendModelU32(out, static_cast<uint32_t>(mesh.surfaces.size()));
            for (const genSurface_t &surface : mesh.surfaces) {
                out.insert(out.end(), surface.material.begin(), surface.material.end());
                out.push_back(0);
                AppendModelU32(out, static_cast<uint32_t>(surface.indices.size() / 3));
                if (surface.indices.size() / 3 == 0) {
                    continue;
                }
                for (size_t i = 0; i < surface.indices.size() / 3 * 3; i++) {
                    AppendModelI16(out, surface.indices[i]);
                }
                AppendModelU32(out, static_cast<uint32_t>(surface.vertices.size()));
                for (const genVertex_t &v : surface.vertices) {
                    for (float f : v.position) {
                        AppendModelFloat(out, f);
                    }
                    for (float f : v.uv) {
                        AppendModelFloat(out, f);
                    }
                    for (float f : v.normal) {
                        AppendModelFloat(out, f);
                    }
                }
            }
        }
    }
    return out;
}

inline bool WriteModelFile(const char *tool, const std::string &path, const genModel_t &model) {
    return WriteGeneratedFile(tool, path, EncodeModelFile(model));
}

// A surface of one cube of half size h around the origin: 6 faces of 4 vertices (24 in all),
// 12 triangles, counter-clockwise seen from outside, each face's uv running 0 to 1.
inline genSurface_t MakeCubeSurface(float h, const std::string &material) {
    // Per face: the outward normal and the two in-face axes (u, v) with u x v = normal.
    const float faces[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    genSurface_t surface;
    surface.material = material;
    for (const auto &face : faces) {
        const auto base = static_cast<int16_t>(surface.vertices.size());
        for (const auto &corner : corners) {
            genVertex_t v = {};
            for (int i = 0; i < 3; i++) {
                v.position[i] = h * (face[0][i] + corner[0] * face[1][i] + corner[1] * face[2][i]);
                v.normal[i] = face[0][i];
            }
            v.uv[0] = (corner[0] + 1) * 0.5f;
            v.uv[1] = (corner[1] + 1) * 0.5f;
            surface.vertices.push_back(v);
        }
        for (int16_t i : {0, 1, 2, 0, 2, 3}) {
            surface.indices.push_back(static_cast<int16_t>(base + i));
        }
    }
    return surface;
}

// One node with one mesh object holding the cube.
inline genModel_t MakeCubeModel(float h, const std::string &material) {
    genModel_t model;
    model.nodes.resize(1);
    model.nodes[0].meshObjects.resize(1);
    model.nodes[0].meshObjects[0].surfaces.push_back(MakeCubeSurface(h, material));
    return model;
}
