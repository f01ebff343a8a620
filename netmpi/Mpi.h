#pragma once
// MPI's processes on a communicator: only where Open MPI is found
// (ZANDOR_MPI). The C interface only: not the old C++ bindings mpi.h pulls
// in from C++.
#define OMPI_SKIP_MPICXX 1
#define MPICH_SKIP_MPICXX 1
#include <mpi.h>

#include "netmpi/Cluster.h"

// The processes of comm, which MPI is initialised for, with at least
// MPI_THREAD_SERIALIZED: the engine's threads take turns at the exchange.
// They talk on a copy of comm, so that none of their messages meets the
// caller's; the copy is freed with the cluster, before MPI ends.
std::unique_ptr<TCluster> OverMpi(MPI_Comm comm);
