// Level files for the tools: read through the game's own level reader, written in the shape the
// game reads. Every fault is reported with the file and the place in it, never thrown.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/Board.h"
#include "model/LevelReader.h"

namespace Quillmoor::Levels {

// The tools speak the model's vocabulary: Board, Move, Exchange, Settle, Level, ...
using namespace Quillmoor::Model;

constexpr int kMinSize = kMinSide;
constexpr int kMaxSize = kMaxSide;

// Parses level text; on failure returns false and sets error to "<name>: <place>: <what>".
bool ParseLevel(const std::string& text, const std::string& name, Level& level, std::string& error);
// Reads a file; the name used in messages is "<folder>/<stem>", as in "Levels/Level_7".
bool LoadLevel(const std::filesystem::path& file, Level& level, std::string& error);
std::string DisplayName(const std::filesystem::path& file);

Board StartBoard(const Level& level);
// The blocks of a board as "board" elements, bottom row first, left to right.
std::vector<Placed> BlocksOf(const Board& board);

// The level as JSON text in the file format, element names capitalised.
std::string WriteLevel(const Level& level);
// A "solution" array alone, as `solve` prints it.
std::string WriteSolution(const std::vector<Move>& moves);
bool SaveLevel(const std::filesystem::path& file, const Level& level, std::string& error);

// Level files under a path: the file itself, or every *.json below a folder, in level order
// (Level_2 before Level_10).
std::vector<std::filesystem::path> CollectLevelFiles(const std::filesystem::path& path, std::string& error);

}  // namespace Quillmoor::Levels
