/*
 * Loads the note skins of one game and answers questions about the current one: its metrics and
 * the files that draw its elements. LoadSkinsForGame fills a map with one entry per usable skin,
 * holding merged metrics and a folder search order, both built from the most general folder to the
 * skin's own. GetMetric and GetPath then work on the entry chosen by SetCurrentNoteSkin, so the
 * game must be loaded before they are called. Found paths are cached until another load or a retry
 * after a missing file.
 */
#include "core/global.h"
#include "themes/NoteSkinManager.h"
#include "themes/CurrentGame.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/ThemeManager.h"
#include "arch/Dialog/Dialog.h"
#include "charts/Game.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"
#include <algorithm>

NoteSkinManager *NOTESKIN = nullptr;

static const char NOTESKINS_DIR[] = "NoteSkins/";
static const char BASE_NOTESKIN_NAME[] = "default";
static const char GLOBAL_BASE_NOTESKIN_DIR[] = "NoteSkins/common/default/";
static const char METRICS_FILE[] = "metrics.ini";
static const char GLOBAL_FALLBACK_PREFIX[] = "Fallback ";
static const int MAX_SKIN_NESTING = 20;

namespace
{
// Fallback skins being loaded, program-wide; restored on every way out.
int g_iSkinNesting = 0;
struct SkinNestingGuard
{
	// Counting in a constructor and destructor keeps the depth right on early returns and
	// exceptions alike.
	SkinNestingGuard() { ++g_iSkinNesting; }
	~SkinNestingGuard() { --g_iSkinNesting; }
};

void ReadMetricsInto( const CStdString &sFolder, IniFile &ini )
{
	const CStdString sPath = sFolder + METRICS_FILE;
	if( IsAFile( sPath ) )
		ini.ReadFile( sPath );
	else if( LOG )
		LOG->Trace( "No note-skin metrics \"%s\"", sPath.c_str() );
}
}

NoteSkinManager::NoteSkinManager()
{
	NOTESKIN = this;
	// A manager built while there is no Lua state skips publishing itself to scripts here.
	if( LUA != nullptr )
	{
		lua_State *L = LUA->Get();
		LuaBinding<NoteSkinManager>::PublishSingleton( L );
		LUA->Release( L );
	}
}

NoteSkinManager::~NoteSkinManager()
{
	if( NOTESKIN == this )
		NOTESKIN = nullptr;
}

CStdString NoteSkinManager::GetSkinFolder( const CStdString &sSkin ) const
{
	// For a game named "dance" and a skin "flat" this gives "NoteSkins/dance/flat/".
	const CStdString sGame = m_pCurGame ? m_pCurGame->m_szName : "";
	return NOTESKINS_DIR + sGame + "/" + sSkin + "/";
}

CStdString NoteSkinManager::GetGameDefaultFolder() const
{
	return GetSkinFolder( BASE_NOTESKIN_NAME );
}

void NoteSkinManager::LoadSkinsForGame( const Game *pGame )
{
	m_pCurGame = pGame;
	// Paths and skins belong to the previous game, so both go before anything loads; a null game
	// leaves the manager empty.
	m_PathCache.clear();
	m_mapNameToData.clear();
	if( pGame == nullptr )
		return;

	std::vector<CStdString> asFolders;
	GetDirListing( NOTESKINS_DIR + CStdString( pGame->m_szName ) + "/*", asFolders, true );
	for( const CStdString &sFolder: asFolders )
	{
		// Keys are lower case, and CurrentSkin lowers the wanted name to match.
		const CStdString sName = sFolder.ToLower();
		NoteSkinInfo &info = m_mapNameToData[sName];
		// The entry is made first and filled in place, so a refused skin must be erased or it
		// would be listed half loaded.
		if( !LoadSkin( sName, info ) )
			m_mapNameToData.erase( sName );
	}
}

bool NoteSkinManager::LoadSkin( const CStdString &sName, NoteSkinInfo &info )
{
	// info is fresh: no metrics, no search order.
	info.sName = sName;

	// Later reads override earlier keys, while each folder goes to the front of the order. A skin
	// "b" that falls back to "a" is searched as b, a, the game's default, then the common default.
	ReadMetricsInto( GLOBAL_BASE_NOTESKIN_DIR, info.metrics );
	info.asSearchOrder.insert( info.asSearchOrder.begin(), GLOBAL_BASE_NOTESKIN_DIR );
	ReadMetricsInto( GetGameDefaultFolder(), info.metrics );
	info.asSearchOrder.insert( info.asSearchOrder.begin(), GetGameDefaultFolder() );
	return LoadSkinChain( sName, info );
}

// Fallbacks first, so that a skin's own keys win and its folder comes first
// in the search order. A chain nested too deep, which every circular chain
// is, refuses this skin alone.
bool NoteSkinManager::LoadSkinChain( const CStdString &sName, NoteSkinInfo &info )
{
	SkinNestingGuard guard;
	// The guard has already counted this call, so a chain of 19 skins loads and the 20th level is
	// refused; false then passes back up the whole chain.
	if( g_iSkinNesting >= MAX_SKIN_NESTING )
	{
		if( LOG )
			LOG->Warn( "Circular NoteSkin fallback references detected." );
		return false;
	}

	const CStdString sFolder = GetSkinFolder( sName );
	// The fallback is looked up in the skin's own file alone. In info.metrics the key could come
	// from a default skin read earlier, and this skin would follow a fallback it never named.
	IniFile own;
	ReadMetricsInto( sFolder, own );
	CStdString sFallback;
	if( own.GetValue( "Global", "FallbackNoteSkin", sFallback ) && !LoadSkinChain( sFallback, info ) )
		return false;

	ReadMetricsInto( sFolder, info.metrics );
	info.asSearchOrder.insert( info.asSearchOrder.begin(), sFolder );
	return true;
}

void NoteSkinManager::GetNoteSkinNames( const Game *pGame, std::vector<CStdString> &asOut, bool bHideDefault ) const
{
	asOut.clear();
	if( pGame == nullptr )
		return;
	// The loaded game lists only skins that loaded; another game is listed straight from its
	// folders, without checking that its skins load.
	if( pGame == m_pCurGame )
	{
		for( const auto &entry: m_mapNameToData )
			asOut.push_back( entry.first );
	}
	else
		GetDirListing( NOTESKINS_DIR + CStdString( pGame->m_szName ) + "/*", asOut, true );

	auto it = std::find( asOut.begin(), asOut.end(), CStdString( BASE_NOTESKIN_NAME ) );
	if( it == asOut.end() )
		return;
	// Taken out of its alphabetical place, then put back at the front unless both the caller and
	// the preference ask to hide it.
	asOut.erase( it );
	const bool bHide = bHideDefault && PREFSMAN != nullptr && PREFSMAN->m_bHideDefaultNoteSkin;
	if( !bHide )
		asOut.insert( asOut.begin(), BASE_NOTESKIN_NAME );
}

void NoteSkinManager::GetNoteSkinNames( std::vector<CStdString> &asOut ) const
{
	// A null current game gives an empty list.
	GetNoteSkinNames( CurrentGame::Get(), asOut, true );
}

bool NoteSkinManager::SkinExists( const CStdString &sName ) const
{
	std::vector<CStdString> asNames;
	GetNoteSkinNames( asNames );
	return ContainsNoCase( asNames, sName );
}

void NoteSkinManager::SetCurrentNoteSkin( const CStdString &sName )
{
	// One skin must be cleared with an empty name before the next is set: "a", "", "b" passes,
	// while "a" followed directly by "b" stops here.
	ASSERT_M( sName.empty() || m_sCurrentNoteSkin.empty(),
		ssprintf( "SetCurrentNoteSkin( \"%s\" ) while \"%s\" is current", sName.c_str(), m_sCurrentNoteSkin.c_str() ) );
	m_sCurrentNoteSkin = sName;
}

const NoteSkinManager::NoteSkinInfo &NoteSkinManager::CurrentSkin()
{
	CStdString sName = m_sCurrentNoteSkin;
	if( sName.empty() )
	{
		// Warns once per manager, since the question may be repeated many times.
		if( !m_bWarnedNoCurrentSkin && LOG )
			LOG->Warn( "A note-skin question was asked with no current note skin; using \"%s\".", BASE_NOTESKIN_NAME );
		m_bWarnedNoCurrentSkin = true;
		sName = BASE_NOTESKIN_NAME;
	}
	sName.MakeLower();
	auto it = m_mapNameToData.find( sName );
	if( it == m_mapNameToData.end() )
		RageFatalError( "The NoteSkin \"%s\" is not loaded for the game \"%s\".", sName.c_str(), m_pCurGame ? m_pCurGame->m_szName : "" );
	// The reference points into the map and is valid until LoadSkinsForGame clears it.
	return it->second;
}

CStdString NoteSkinManager::GetMetric( const CStdString &sButton, const CStdString &sName )
{
	const NoteSkinInfo &info = CurrentSkin();
	CStdString sOut;
	// The button's own section wins; [NoteDisplay] holds the values shared by buttons that don't
	// set the key.
	if( info.metrics.GetValue( sButton, sName, sOut ) || info.metrics.GetValue( "NoteDisplay", sName, sOut ) )
		return sOut;
	RageFatalError( "Could not read metric '[%s] %s' or '[NoteDisplay] %s' in '%s'", sButton.c_str(), sName.c_str(),
		sName.c_str(), info.sName.c_str() );
}

int NoteSkinManager::GetMetricI( const CStdString &sButton, const CStdString &sName )
{
	return atoi( GetMetric( sButton, sName ).c_str() );
}

float NoteSkinManager::GetMetricF( const CStdString &sButton, const CStdString &sName )
{
	return (float) strtod( GetMetric( sButton, sName ).c_str(), nullptr );
}

bool NoteSkinManager::GetMetricB( const CStdString &sButton, const CStdString &sName )
{
	// Goes through atoi, so "1" is true, "0" is false, and text without a leading number, such as
	// "yes", is also false.
	return GetMetricI( sButton, sName ) != 0;
}

apActorCommands NoteSkinManager::GetMetricA( const CStdString &sButton, const CStdString &sName )
{
	return apActorCommands( new ActorCommands( GetMetric( sButton, sName ) ) );
}

CStdString NoteSkinManager::IgnoreMissing( const CStdString &sMessage )
{
	if( LOG )
		LOG->Warn( "%s", sMessage.c_str() );
	// The placeholder image comes from the theme, so without one there is nothing to put in the
	// file's place.
	if( THEME == nullptr )
		RageFatalError( "%s", sMessage.c_str() );
	return THEME->GetPath( EC_GRAPHICS, "", "_missing" );
}

CStdString NoteSkinManager::GetPath( const CStdString &sButton, const CStdString &sElement )
{
	// Only a retry goes round again; every other outcome returns or ends in the fatal error.
	for( ;; )
	{
		const NoteSkinInfo &info = CurrentSkin();
		// The skin's name is part of the key, so changing the current skin needs no clearing of
		// the cache.
		const CStdString sCacheKey = info.sName + "/" + sButton + "/" + sElement;
		{
			auto it = m_PathCache.find( sCacheKey );
			if( it != m_PathCache.end() )
				return it->second;
		}

		CStdString sPath;
		for( const CStdString &sFolder: info.asSearchOrder )
		{
			// For button "Left" and element "Tap Note", the folders look for "Left Tap Note",
			// except the common one, which serves all buttons and looks for "Fallback Tap Note".
			// The first folder with a match wins.
			const CStdString sPrefix = sFolder == GLOBAL_BASE_NOTESKIN_DIR ? GLOBAL_FALLBACK_PREFIX + sElement : sButton + " " + sElement;
			sPath = FindFileInFolder( sFolder, sPrefix );
			if( !sPath.empty() )
				break;
		}

		CStdString sMessage;
		if( sPath.empty() )
			sMessage = ssprintf( "The NoteSkin element '%s %s' could not be found in '%s', '%s', or '%s'.", sButton.c_str(),
				sElement.c_str(), GetSkinFolder( info.sName ).c_str(), GetGameDefaultFolder().c_str(), GLOBAL_BASE_NOTESKIN_DIR );

		// Each redirect names a new prefix, searched along the whole order.
		// A chain that loops is taken for a broken redirect.
		for( int iDepth = 0; sMessage.empty() && GetExtension( sPath ).EqualsNoCase( "redir" ); ++iDepth )
		{
			CStdString sPrefix;
			GetFileContents( sPath, sPrefix, true );
			// A line end left on the text would become part of the file pattern and match nothing.
			TrimRight( sPrefix, "\r\n" );
			CStdString sNewPath;
			// At the depth limit the search is skipped, so sNewPath stays empty and the message
			// below is set, which ends the loop.
			if( iDepth < MAX_REDIRECT_DEPTH )
				for( const CStdString &sFolder: info.asSearchOrder )
				{
					sNewPath = FindFileInFolder( sFolder, sPrefix );
					if( !sNewPath.empty() )
						break;
				}
			if( sNewPath.empty() )
				sMessage = ssprintf( "NoteSkinManager:  The redirect '%s' points to the file '%s', which does not exist. "
					"Verify that this redirect is correct.", sPath.c_str(), sPrefix.c_str() );
			sPath = sNewPath;
		}

		if( !sMessage.empty() )
		{
			switch( Dialog::AbortRetryIgnore( sMessage ) )
			{
			case Dialog::retry:
				// The user may have just added the file, so the cached directory listings must go
				// or the retry would see the old contents.
				FlushDirCache();
				m_PathCache.clear();
				continue;
			case Dialog::ignore:
				// This break leaves only the switch, so the placeholder is cached below and the
				// same element doesn't ask again until the cache is cleared.
				sPath = IgnoreMissing( sMessage );
				break;
			default:
				RageFatalError( "%s", sMessage.c_str() );
			}
		}

		m_PathCache[sCacheKey] = sPath;
		return sPath;
	}
}

CStdString NoteSkinManager::FindFileInFolder( const CStdString &sFolder, const CStdString &sPrefix )
{
	std::vector<CStdString> asPaths;
	// The trailing wildcard stands for the extension but also accepts longer names: "Left Tap
	// Note" matches "Left Tap Note.png" and "Left Tap Note 2.png", which brings up the dialog
	// below, and the first one listed is used.
	GetDirListing( sFolder + sPrefix + "*", asPaths, false, true );
	if( asPaths.empty() )
		return CStdString();
	if( asPaths.size() > 1 )
		Dialog::OK( "Multiple files match '" + sFolder + sPrefix + "'.  Please remove all but one of these files:\n" +
			JoinStrings( "\n", asPaths ) );
	return asPaths[0];
}

namespace
{
int GetPath( NoteSkinManager *p, lua_State *L )
{
	// Both arguments are checked before a C++ string is built, because a Lua error may leave by
	// longjmp and skip destructors.
	const char *szButton = luaL_checkstring( L, 1 );
	const char *szElement = luaL_checkstring( L, 2 );
	LuaHelpers::Push( p->GetPath( szButton, szElement ), L );
	return 1;
}
int GetNoteSkinNames( NoteSkinManager *p, lua_State *L )
{
	{
		std::vector<CStdString> asNames;
		// Scripts get the list for the current game, without "default" when the preference hides
		// it.
		p->GetNoteSkinNames( asNames );
		LuaHelpers::CreateTableFromArray( asNames, L );
	}
	return 1;
}
const LuaMethod<NoteSkinManager> g_NoteSkinManagerMethods[] = {
	{ "GetPath", GetPath },
	{ "GetNoteSkinNames", GetNoteSkinNames },
	{ nullptr, nullptr }
};
}
REGISTER_LUA_SINGLETON_CLASS( NoteSkinManager, g_NoteSkinManagerMethods, "NOTESKIN", NOTESKIN )
