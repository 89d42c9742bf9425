/*
 * Answers questions about one song from its stored fields: where its files lie, which titles to
 * show, whether it is listed, how long it counts as and which tempos to display. The title,
 * listing and length checks read PREFSMAN when it exists and fall back to fixed defaults without
 * it. The Add methods fetch a writable change list, insert into it and sort it before returning.
 * Whether steps are locked is left to the s_pStepsLocked callback; with none set, nothing is
 * locked.
 */
#include "global.h"
#include "Song.h"
#include "DisplayBpms.h"
#include "EnumHelper.h"
#include "PrefsManager.h"
#include "RageFileManager.h"
#include "RageUtil.h"
#include <algorithm>

// Indexed by the enum's value, so the order must follow SongSelectionMode; both conversions below
// share this table.
static const char *const SongSelectionModeNames[] = { "YES", "ROULETTE", "NO" };
CStdString SongSelectionModeToString( SongSelectionMode ssm )
{
	return EnumHelper::ToString( ssm, NUM_SongSelectionMode, SongSelectionModeNames, "SongSelectionMode" );
}
SongSelectionMode StringToSongSelectionMode( const CStdString &s )
{
	return (SongSelectionMode) EnumHelper::FromString( s, NUM_SongSelectionMode, SongSelectionModeNames );
}

Song::StepsLockedFn Song::s_pStepsLocked = nullptr;

CStdString Song::GetSongFilePath() const
{
	ASSERT_M( m_sSongFileName.length() != 0, "m_sSongFileName.length() != 0" );
	return m_sSongFileName;
}

// A bare name or one starting with "../" is taken from the song's folder, while another path with
// a slash is used as it stands. With the folder "Songs/Pack/Tune/", "../bn.png" becomes
// "Songs/Pack/bn.png". The folder must end in a slash, as the two are simply joined. An empty
// result means no name was given or the path climbs above the root.
CStdString Song::GetAssetPath( const CStdString &sFile ) const
{
	if( sFile.empty() )
		return CStdString();
	CStdString sPath = sFile;
	if( sPath.find( '/' ) == CStdString::npos || BeginsWith( sPath, "../" ) )
		sPath = m_sSongDir + sPath;
	SimplifyPath( sPath );
	// Simplifying leaves a climb above the root in front, after any "/".
	const CStdString sRelative = BeginsWith( sPath, "/" ) ? sPath.substr( 1 ) : sPath;
	if( BeginsWith( sRelative, "../" ) || sRelative == ".." )
		return CStdString();
	return sPath;
}

bool Song::HasMusic() const
{
	// Keysounds count as music by being listed; unlike the music file, they are not looked up on
	// disk.
	if( !m_vsKeysoundFile.empty() )
		return true;
	return !m_sMusicFile.empty() && IsAFile( GetMusicPath() );
}

bool Song::HasBanner() const { return !m_sBannerFile.empty() && IsAFile( GetBannerPath() ); }
bool Song::HasLyrics() const { return !m_sLyricsFile.empty() && IsAFile( GetLyricsPath() ); }
bool Song::HasCDTitle() const { return !m_sCDTitleFile.empty() && IsAFile( GetCDTitlePath() ); }
bool Song::HasBackground() const { return !m_sBackgroundFile.empty() && IsAFile( GetBackgroundPath() ); }
bool Song::HasBackgroundChanges() const
{
	for( const auto &layer : m_BackgroundChanges )
		if( !layer->empty() )
			return true;
	return false;
}

// The preferences are read where they exist; without them (tools, tests)
// the defaults of a fresh install apply.
static bool ShowNativeLanguage() { return PREFSMAN == nullptr || PREFSMAN->m_bShowNativeLanguage; }

CStdString Song::GetDisplayMainTitle() const { return ShowNativeLanguage() ? m_sMainTitle : GetTranslitMainTitle(); }
CStdString Song::GetDisplaySubTitle() const { return ShowNativeLanguage() ? m_sSubTitle : GetTranslitSubTitle(); }
CStdString Song::GetDisplayArtist() const { return ShowNativeLanguage() ? m_sArtist : GetTranslitArtist(); }

static CStdString JoinTitle( const CStdString &sMain, const CStdString &sSub )
{
	return sSub.empty() ? sMain : sMain + " " + sSub;
}
CStdString Song::GetDisplayFullTitle() const { return JoinTitle( GetDisplayMainTitle(), GetDisplaySubTitle() ); }
CStdString Song::GetTranslitFullTitle() const { return JoinTitle( GetTranslitMainTitle(), GetTranslitSubTitle() ); }

// An empty group matches songs of every group. The song name may be either the folder's own name
// or the full transliterated title, both compared without case.
bool Song::Matches( const CStdString &sGroup, const CStdString &sSong ) const
{
	if( !sGroup.empty() && sGroup.CompareNoCase( m_sGroupName ) != 0 )
		return false;

	CStdString sDir = m_sSongDir;
	ReplaceChar( sDir, '\\', '/' );
	std::vector<CStdString> bits;
	// Empty pieces are dropped, so "/Songs/Pack/Tune/" gives three parts and the last is "Tune"
	// despite the closing slash.
	SplitString( sDir, "/", bits );
	ASSERT_M( bits.size() >= 2, "bits.size() >= 2" );
	return sSong.CompareNoCase( bits.back() ) == 0 || sSong.CompareNoCase( GetTranslitFullTitle() ) == 0;
}

SongSelectionMode Song::GetEffectiveSelectionMode() const
{
	// While the preference is off, or there are no preferences, the song's own mode is ignored and
	// it counts as SHOW_ALWAYS.
	const bool bHiddenSongs = PREFSMAN != nullptr && PREFSMAN->m_bHiddenSongs;
	return bHiddenSongs ? m_SelectionMode : SHOW_ALWAYS;
}

bool Song::IsShownInList() const
{
	return !HasOnlyBeginnerSteps() && GetEffectiveSelectionMode() == SHOW_ALWAYS;
}

bool Song::IsShownInRoulette() const
{
	return !HasOnlyBeginnerSteps() && GetEffectiveSelectionMode() != SHOW_NEVER;
}

bool Song::IsMarathon() const
{
	// The limit itself already counts as a marathon, whereas IsLong needs more than its limit:
	// with the defaults, 300 seconds is a marathon, 200 is long and exactly 150 is neither.
	const float fMarathon = PREFSMAN ? PREFSMAN->m_fMarathonVerSongSeconds.Get() : 300;
	return m_fStepsLengthSeconds >= fMarathon;
}

bool Song::IsLong() const
{
	const float fLong = PREFSMAN ? PREFSMAN->m_fLongVerSongSeconds.Get() : 150;
	return !IsMarathon() && m_fStepsLengthSeconds > fLong;
}

float Song::GetStepsSeconds() const
{
	return GetElapsedTimeFromBeat( m_fLastBeat ) - GetElapsedTimeFromBeat( m_fFirstBeat );
}

void Song::GetDisplayBpms( DisplayBpms &out ) const
{
	if( m_DisplayBpmKind == DISPLAY_BPM_SPECIFIED )
	{
		out.Add( m_fSpecifiedBpmMin );
		out.Add( m_fSpecifiedBpmMax );
		return;
	}
	float fMin, fMax;
	m_Timing.GetActualBPM( fMin, fMax );
	out.Add( fMin );
	out.Add( fMax );
}

bool Song::HasSignificantBpmChangesOrStops() const
{
	// Stops count even when a display tempo is specified; past this test, a specified single tempo
	// hides the real tempo changes.
	if( m_Timing.HasStops() )
		return true;
	if( m_DisplayBpmKind == DISPLAY_BPM_SPECIFIED )
		return m_fSpecifiedBpmMin != m_fSpecifiedBpmMax;
	return m_Timing.HasBpmChanges();
}

bool Song::IsStepsLocked( const Song *pSong, const Steps *pSteps )
{
	return s_pStepsLocked != nullptr && s_pStepsLocked( pSong, pSteps );
}

const std::vector<BackgroundChange> &Song::GetBackgroundChanges( BackgroundLayer bl ) const
{
	ASSERT_M( bl >= 0 && bl < NUM_BackgroundLayer, "iLayer >= 0 && iLayer < NUM_BackgroundLayer" );
	return m_BackgroundChanges[bl].Get();
}

std::vector<BackgroundChange> &Song::GetBackgroundChanges( BackgroundLayer bl )
{
	ASSERT_M( bl >= 0 && bl < NUM_BackgroundLayer, "iLayer >= 0 && iLayer < NUM_BackgroundLayer" );
	return m_BackgroundChanges[bl].GetWritable();
}

void Song::AddBackgroundChange( BackgroundLayer bl, const BackgroundChange &seg )
{
	std::vector<BackgroundChange> &v = GetBackgroundChanges( bl );
	// A change on exactly the same start beat is replaced, so adding one twice leaves one entry.
	// The foreground and better background lists have no such step and may hold several on one
	// beat.
	auto it = std::find_if( v.begin(), v.end(), [&]( const BackgroundChange &c ) { return c.m_fStartBeat == seg.m_fStartBeat; } );
	if( it != v.end() )
		v.erase( it );
	v.push_back( seg );
	SortBackgroundChanges( v );
}

void Song::AddForegroundChange( const BackgroundChange &seg )
{
	std::vector<BackgroundChange> &v = GetForegroundChanges();
	v.push_back( seg );
	SortBackgroundChanges( v );
}

void Song::AddBetterBackgroundChange( const BackgroundChange &seg )
{
	std::vector<BackgroundChange> &v = GetBetterBackgroundChanges();
	v.push_back( seg );
	SortBackgroundChanges( v );
}

void Song::SortLabels()
{
	// The stable sort keeps labels on the same beat in their earlier order.
	std::stable_sort( m_Labels.begin(), m_Labels.end(), []( const SongLabel &a, const SongLabel &b ) { return a.m_fBeat < b.m_fBeat; } );
}

Song::~Song()
{
}

bool Song::HasOnlyBeginnerSteps() const
{
	return m_vpSteps.empty();
}
