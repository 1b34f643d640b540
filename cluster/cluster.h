// The distributed run: rank 0 coordinates, the other ranks test blocks of generated samples.
#pragma once

#include "cluster/build_fingerprint.h"
#include "cluster/channel.h"
#include "cluster/coordinator.h"
#include "cluster/messages.h"
#include "cluster/peer.h"
#include "cluster/same_build.h"
