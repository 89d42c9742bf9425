#ifndef CONF_OPTION_H
#define CONF_OPTION_H

// One machine-preference row of the options screens: its name, its choice
// texts (or a builder that makes them from the current data), and the
// mapping between the preference's value and a choice index. The menu
// screens own the table and plug their look-up in with SetFindFn.

#include "core/global.h"
#include <vector>

struct ConfOption
{
	CStdString name;
	std::vector<CStdString> names;
	// The preference's value as a choice index, and back.
	typedef int (*GetFn)( const ConfOption &opt );
	typedef void (*PutFn)( const ConfOption &opt, int iChoice );
	// Fills names afresh; null for a fixed list.
	typedef void (*MakeOptionsListFn)( std::vector<CStdString> &out );
	GetFn pfnGet = nullptr;
	PutFn pfnPut = nullptr;
	MakeOptionsListFn pfnMakeOptionsList = nullptr;
	// Effect bits other than "save the preferences" the screen carries out.
	int iEffects = 0;

	int Get() const { return pfnGet ? pfnGet( *this ) : 0; }
	void Put( int iChoice ) const { if( pfnPut ) pfnPut( *this, iChoice ); }
	int GetEffects() const { return iEffects; }
	void UpdateAvailableOptions() { if( pfnMakeOptionsList ) { names.clear(); pfnMakeOptionsList( names ); } }

	// The row of that name, compared without case; null without one or
	// before the table is plugged in.
	static ConfOption *Find( const CStdString &sName );
	typedef ConfOption *(*FindFn)( const CStdString &sName );
	static void SetFindFn( FindFn pfn );
};

#endif
