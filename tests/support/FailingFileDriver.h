#ifndef FAILING_FILE_DRIVER_H
#define FAILING_FILE_DRIVER_H

// A file driver of type "failwrite": files in memory whose writes (or reads)
// fail once a byte budget is spent, as on a full or pulled-out disk. Mount it
// with FILEMAN->Mount( "failwrite", "", "/@fail" ). The type "failwritedir" is
// the same over a host folder (its root), where folders can be renamed.

#include "core/global.h"

namespace FailingFileDriver
{
	// Bytes every file opened for writing from now on may take before its
	// writes fail ("No space left on device"); -1: no limit.
	void SetWriteBudget( int iBytes );
	// Bytes every file opened for reading from now on may give before its
	// reads fail ("Input/output error"), as on a failing card; -1: no limit.
	void SetReadBudget( int iBytes );
}

#endif
