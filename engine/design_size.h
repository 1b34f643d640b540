// The largest design a worker's workspaces serve.
#pragma once

namespace engine {

// The largest design a workspace serves: observations, regressor columns and
// split points. Workspaces are cut to it, not to the program's capacities.
struct DesignSize {
  int n = 0;
  int k = 0;
  int nsplit = 0;
};

}  // namespace engine
