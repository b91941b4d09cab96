/*
 * Hands argv to orvia::run, including the null pointer that ends it.
 */
#include <span>

#include "app/run.hpp"

int main(int argc, char** argv) { return orvia::run(std::span<char* const>(argv, argc + 1)); }
