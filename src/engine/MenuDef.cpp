/*
 * Copies a caller's lists of rows and choices into vectors, dropping unusable or surplus entries
 * without an error.
 */
#include "core/global.h"
#include "engine/MenuDef.h"

MenuRowDef::MenuRowDef( int iCode, const CStdString &sName_, EnabledFn pfn, EditMode emShowIn_, int iDefault,
	std::initializer_list<const char *> asChoices ):
	iRowCode( iCode ), sName( sName_ ), bEnabled( true ), pfnEnabled( pfn ), emShowIn( emShowIn_ ), iDefaultChoice( iDefault )
{
	SetChoices( asChoices );
}

// pfnEnabled keeps its null default here, so such a row has only the fixed flag.
MenuRowDef::MenuRowDef( int iCode, const CStdString &sName_, bool bEnabled_, EditMode emShowIn_, int iDefault,
	std::initializer_list<const char *> asChoices ):
	iRowCode( iCode ), sName( sName_ ), bEnabled( bEnabled_ ), emShowIn( emShowIn_ ), iDefaultChoice( iDefault )
{
	SetChoices( asChoices );
}

void MenuRowDef::SetChoices( std::initializer_list<const char *> asChoices )
{
	// Skipped nulls don't count towards the limit: 41 texts with one null among them keep all 40
	// others.
	for( const char *sz: asChoices )
		if( sz != nullptr && choices.size() < MAX_CHOICES )
			choices.push_back( sz );
}

MenuDef::MenuDef( const CStdString &sName, std::initializer_list<MenuRowDef> aRows ): sClassName( sName )
{
	for( const MenuRowDef &r: aRows )
		if( !r.sName.empty() && rows.size() < MAX_ROWS )
			rows.push_back( r );
}
