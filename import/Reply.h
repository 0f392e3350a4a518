// The merged model as the reader produces it, and the reply that carries it (or a refusal) from
// the reader process to ReadModel. Internal to import/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/Mesh.h"

namespace import {

// Every face index is below vertices.size(); every number is finite; a normal is of unit length
// or zero where the file gives none.
struct FlatModel {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    Colour colour{};
    bool ownColour = false;
    std::uint32_t meshes = 0;
    std::uint64_t skippedFaces = 0;
};

// Most faces a model may have: the edge matcher's bound.
constexpr std::uint64_t kMaxFaces = 715'000'000;

// Longest refusal reason that is passed on.
constexpr std::size_t kMaxReason = 300;

// A model's reply is its header followed by the bytes of vertices and of faces, so that the
// reader can write the arrays as they lie; EncodeModel joins the three.
std::string EncodeModelHeader(const FlatModel& model);
std::string EncodeModel(const FlatModel& model);
std::string EncodeRefusal(std::string_view reason);

// The length of the whole reply that bytes begins, as a model header announces it; 0 while
// bytes is too short to tell or begins no model header. Lets the receiver take room once.
std::uint64_t AnnouncedLength(std::string_view bytes);

enum class ReplyKind { kModel, kRefusal, kBroken };

// kModel: model holds a FlatModel that keeps the promises above. kRefusal: reason holds the
// reader's reason (one printable line, at most kMaxReason bytes). kBroken: the bytes are not a
// whole, consistent reply; reason says what is wrong. model is only written for kModel.
ReplyKind DecodeReply(std::string_view bytes, FlatModel& model, std::string& reason);

// text as one line of printable characters, at most kMaxReason bytes.
std::string OneLine(std::string_view text);

// The reason for a reader stopped at, or failing at, its memory limit of bytes.
std::string MemoryLimitReason(std::uint64_t bytes);

}  // namespace import
