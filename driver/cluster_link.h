// The other processes of a distributed run, as the run sees them.
#pragma once

#include "engine/remote_testers.h"
#include "engine/split_stats.h"
#include "files/sample_data.h"

namespace driver {

// Once the inputs are read and checked, before the first test, the run
// hands the data to the other processes; their testers then share every
// sample's generated samples. Only the process that writes the outputs has one.
class ClusterLink {
 public:
  // The testers of the other processes; none when there are none.
  virtual engine::RunRemoteTesters connect(const files::SampleData& data,
                                           engine::DesignSize largest) = 0;

 protected:
  ~ClusterLink() = default;
};

}  // namespace driver
