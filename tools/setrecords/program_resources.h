#pragma once
// The resources of a Windows program held whole in memory (the uninstaller
// an installer carries, some 30 KB), read and replaced in place. The linker
// puts the resource section last but for the base relocations: the new tree
// takes the resource section's place, whatever its size, and the
// relocations (which nothing refers to but their data directory) move up
// behind it.
#include <string>
#include <vector>

#include "tools/setrecords/image_bytes.h"
#include "tools/setrecords/resources.h"

// Reads the resources of `program` (none when it has no resource
// directory). Answers an empty text, or what is wrong (an English phrase).
std::string readProgramResources(const ImageBytes& program, std::vector<Resource>& resources);

// Rewrites `program` with the tree of `resources` in its resource section,
// the sections after it moved, its sizes and checksum updated, any
// signature and anything after the last section dropped. Answers an empty
// text, or what is wrong: a program whose resource directory does not start
// a section, or with sections other than the base relocations after it.
std::string replaceProgramResources(ImageBytes& program, const std::vector<Resource>& resources);
