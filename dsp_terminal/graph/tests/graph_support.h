/*
 * Builds raw blocks with known content and ties a block and its settings to the GraphData that
 * works on them. FloatPcBlock turns floats into bytes, GraphRig::Load hands them to the data, and
 * tests then decode and inspect the public members.
 */
#pragma once
// Blocks of known curves for the graph tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "comtera/frame_model.h"
#include "comtera/graph/graph_decoding.h"
#include "comtera/sys_state.h"

namespace comtera::testing {

// Low byte first: 1.0f, 0x3F800000, becomes 00 00 80 3F.
inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t w) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
}

inline std::vector<std::uint8_t> FloatPcBlock(const std::vector<float>& values) {
  std::vector<std::uint8_t> out;
  for (const float v : values) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    PutU32(out, w);
  }
  return out;
}

// The graph data of a program: block and settings beside it.
struct GraphRig {
  GraphRig() : data(block, settings) { settings.array.data_type = 3; }
  void Load(const std::vector<std::uint8_t>& bytes) { data.ReplaceBlock(bytes); }
  // Clears every slot before filling from the first, so no earlier kind survives. The list must
  // not exceed the array.
  void Kinds(const std::vector<VariableKind>& kinds) {
    int k = 0;
    settings.array.variable_kind = {};
    for (const auto kind : kinds) settings.array.variable_kind[static_cast<std::size_t>(k++)] = static_cast<std::int32_t>(kind);
  }
  GraphRawBlock block;
  CSysState settings;
  // Declared last because its constructor takes the two members above.
  GraphData data;
};

}  // namespace comtera::testing
