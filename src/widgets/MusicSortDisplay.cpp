/*
 * Loads the theme graphic whose name matches the given sort order.
 */
#include "core/global.h"
#include "widgets/MusicSortDisplay.h"
#include "themes/ThemeManager.h"

void MusicSortDisplay::Set( SortOrder so )
{
	Load( RageTextureID( THEME->GetPath( EC_GRAPHICS, "MusicSortDisplay", SortOrderToString( so ) ) ) );
}
