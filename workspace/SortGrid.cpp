#include "workspace/ModMain.h"

#include "platform/Grid.h"

namespace modMain {

// Sorts every data row of the grid (the header row stays), each row moving
// with all its columns, ascending by column key1, then key2, then key3.
// Number texts come first and compare by value, so "9" sorts before "10";
// other texts compare by their characters.
void SortGrid(GridModel& grid, int key1, int key2, int key3) {
    grid.Sort(key1, key2, key3);
}

}  // namespace modMain
