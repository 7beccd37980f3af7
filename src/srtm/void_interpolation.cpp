#include "srtm/void_interpolation.h"

#include <algorithm>
#include <vector>

namespace tessaret {

void InterpolateVoids(MeshState& mesh, ViewerHooks& viewer, Feedback& fb) {
  fb.log("interpolating voids...");
  TSrtmGrid& g = mesh.grid;
  const int w = std::min(mesh.GridWidth, g.width()), h = std::min(mesh.GridHeight, g.height());
  // Per row, the column of the next value >= 0 east of the current one; the
  // posts east of x are not yet changed, so the search result stays valid
  // until x passes it.
  std::vector<int> nextEast(std::max(h, 0), -1);
  fb.stage(std::max(w - 1, 0));
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      if (g[x][y] >= 0) continue;
      int west = 0;
      for (int k = x - 1; k >= 0; --k)
        if (g[k][y] >= 0) {
          west = g[k][y];
          break;
        }
      int& e = nextEast[y];
      if (e <= x) {
        e = w;
        for (int k = x + 1; k < w; ++k)
          if (g[k][y] >= 0) {
            e = k;
            break;
          }
      }
      const int east = e < w ? g[e][y] : 0;
      g[x][y] = static_cast<int16_t>((west + east) / 2);
    }
    fb.stagePosition(x);
  }
  fb.log("voids repaired");
  viewer.render(mesh);
}

}  // namespace tessaret
