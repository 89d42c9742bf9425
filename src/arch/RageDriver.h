#ifndef RAGE_DRIVER_H
#define RAGE_DRIVER_H

// The base of every platform driver, and the per-family registries that create
// drivers by name. Each family (input, lights, sound, dialog, ...) owns one
// static DriverList; each driver registers into it with a static
// DriverRegistration when the program starts.

#include "core/global.h"
#include <map>

class RageDriver
{
public:
	virtual ~RageDriver() {}
};

typedef RageDriver *(*CreateRageDriverFn)();

// No constructor: registrations from other files may run before this object's
// own initialisation would, so it must be valid when zero-initialised.
struct DriverList
{
	void Add( const CStdString &sName, CreateRageDriverFn pfn );
	// A new driver whose registered name matches ignoring case; null when none
	// does. The caller owns it.
	RageDriver *Create( const CStdString &sName ) const;
	std::vector<CStdString> GetNames() const;

	struct NoCaseLess
	{
		bool operator()( const CStdString &a, const CStdString &b ) const { return a.CompareNoCase( b ) < 0; }
	};
	std::map<CStdString, CreateRageDriverFn, NoCaseLess> *m_pRegistrees;
};

struct DriverRegistration
{
	// A name registered twice in one family is an assertion failure.
	DriverRegistration( DriverList &family, const CStdString &sName, CreateRageDriverFn pfn );
};

#endif
