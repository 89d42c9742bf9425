/*
 * Turns a song's stored fields into answers for the rest of the game: resolved file paths, display
 * titles, where the song is offered, its BPM range and its charts, and writes the song back to
 * disk. The chart searches here run over GetStepsByStepsType, which first makes the generated
 * charts still pending, so even a const lookup can grow the chart lists. Saving sorts the labels
 * and refreshes derived values before a writer sees the song, then stores the cache. The title
 * rules and the lock test are shared by all songs; a mutex guards the creation and dropping of the
 * rules.
 */
#include "core/global.h"
#include "songs/Song.h"
#include "charts/DisplayBpms.h"
#include "core/EnumHelper.h"
#include "charts/NoteData.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/formats/NotesWriterDWI.h"
#include "songs/formats/NotesWriterGMD.h"
#include "songs/formats/NotesWriterJX.h"
#include "config/PrefsManager.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "songs/SongCacheIndex.h"
#include "charts/Steps.h"
#include "songs/StepsKey.h"
#include "songs/TitleSubstitution.h"
#include "charts/Style.h"
#include <algorithm>
#include <cfloat>
#include <memory>
#include <mutex>

// Indexed by SongSelectionMode, so the order must follow the enum: SHOW_ALWAYS, SHOW_ROULETTE,
// SHOW_NEVER.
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

bool Song::LoadFromJXFile( const CStdString &sPath, bool bFromCache )
{
	return JXLoader::LoadFromJXFile( sPath, *this, bFromCache );
}

CStdString Song::GetSongFilePath() const
{
	// A song that has not been given its file name cannot be saved: the DWI and GMD paths are
	// derived from this one too.
	ASSERT_M( m_sSongFileName.length() != 0, "m_sSongFileName.length() != 0" );
	return m_sSongFileName;
}

CStdString Song::GetCacheFilePath() const
{
	return SongCacheIndex::GetCacheFilePath( "Songs", m_sSongDir );
}

// With the folder "/Songs/G/S/", "a.ogg" gives "/Songs/G/S/a.ogg" and "../a.ogg" gives
// "/Songs/G/a.ogg", while "Data/a.ogg" is left as a path from the root. A custom song has the
// folder put in front of every name, slash or not.
CStdString Song::GetAssetPath( const CStdString &sFile ) const
{
	if( sFile.empty() )
		return CStdString();
	CStdString sPath = sFile;
	if( m_bIsCustomSong )
	{
		// A card's files are read only from its own folder.
		sPath = m_sSongDir + sPath;
		// Simplify before comparing: "x/../../a.ogg" behind the folder still begins with the
		// folder as text, and only the simplified path shows that it leaves it.
		SimplifyPath( sPath );
		return BeginsWith( sPath, m_sSongDir ) ? sPath : CStdString();
	}
	// A name such as "img/a.png" has a slash and no leading "../", so it does not get the song
	// folder in front.
	if( sPath.find( '/' ) == CStdString::npos || BeginsWith( sPath, "../" ) )
		sPath = m_sSongDir + sPath;
	SimplifyPath( sPath );
	// Simplifying leaves a climb above the root in front, after any "/".
	const CStdString sRelative = BeginsWith( sPath, "/" ) ? sPath.substr( 1 ) : sPath;
	// From "/Songs/G/S/", "../../../../a" simplifies to "/../a"; with the slash dropped it begins
	// with "../" and is refused.
	if( BeginsWith( sRelative, "../" ) || sRelative == ".." )
		return CStdString();
	return sPath;
}

bool Song::HasMusic() const
{
	// Keysound names are enough on their own; unlike the music file, they are not looked up on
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
	// Looks at the numbered layers only; foreground and better-background changes do not count.
	for( const auto &layer : m_BackgroundChanges )
		if( !layer->empty() )
			return true;
	return false;
}

// The preferences are read where they exist; without them (tools, tests)
// the defaults of a fresh install apply.
static bool ShowNativeLanguage() { return PREFSMAN == nullptr || PREFSMAN->m_bShowNativeLanguage; }

// The transliterated getters fall back to the native text field by field, so a song with only its
// title transliterated still shows its artist.
CStdString Song::GetDisplayMainTitle() const { return ShowNativeLanguage() ? m_sMainTitle : GetTranslitMainTitle(); }
CStdString Song::GetDisplaySubTitle() const { return ShowNativeLanguage() ? m_sSubTitle : GetTranslitSubTitle(); }
CStdString Song::GetDisplayArtist() const { return ShowNativeLanguage() ? m_sArtist : GetTranslitArtist(); }

static CStdString JoinTitle( const CStdString &sMain, const CStdString &sSub )
{
	// The space is added only with a subtitle, so a lone title compares equal to itself in
	// Matches.
	return sSub.empty() ? sMain : sMain + " " + sSub;
}
CStdString Song::GetDisplayFullTitle() const { return JoinTitle( GetDisplayMainTitle(), GetDisplaySubTitle() ); }
CStdString Song::GetTranslitFullTitle() const { return JoinTitle( GetTranslitMainTitle(), GetTranslitSubTitle() ); }

bool Song::Matches( const CStdString &sGroup, const CStdString &sSong ) const
{
	// An empty sGroup accepts any group; a given one must match before the song name is looked at.
	if( !sGroup.empty() && sGroup.CompareNoCase( m_sGroupName ) != 0 )
		return false;

	// Works on a copy with its backslashes turned into slashes, so the last piece of the split is
	// the folder name whichever separator the path used.
	CStdString sDir = m_sSongDir;
	ReplaceChar( sDir, '\\', '/' );
	std::vector<CStdString> bits;
	SplitString( sDir, "/", bits );
	ASSERT_M( bits.size() >= 2, "bits.size() >= 2" );
	return sSong.CompareNoCase( bits.back() ) == 0 || sSong.CompareNoCase( GetTranslitFullTitle() ) == 0;
}

SongSelectionMode Song::GetEffectiveSelectionMode() const
{
	const bool bHiddenSongs = PREFSMAN != nullptr && PREFSMAN->m_bHiddenSongs;
	return bHiddenSongs ? m_SelectionMode : SHOW_ALWAYS;
}

bool Song::IsShownInList() const
{
	// Having only beginner charts keeps a song out of the list and out of roulette, even where the
	// selection mode would show it.
	return !HasOnlyBeginnerSteps() && GetEffectiveSelectionMode() == SHOW_ALWAYS;
}

bool Song::IsShownInRoulette() const
{
	return !HasOnlyBeginnerSteps() && GetEffectiveSelectionMode() != SHOW_NEVER;
}

bool Song::IsMarathon() const
{
	// With the fallbacks of 300 and 150, exactly 300 seconds is a marathon, 299 is long, and
	// exactly 150 is neither, since IsLong compares strictly.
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
	// Measured through the tempo map between the first and last note beats, so it depends on
	// ReCalculateRadarValuesAndLastBeat having set them or on their having been loaded.
	return GetElapsedTimeFromBeat( m_fLastBeat ) - GetElapsedTimeFromBeat( m_fFirstBeat );
}

void Song::GetDisplayBpms( DisplayBpms &out ) const
{
	// DISPLAY_BPM_RANDOM takes the timing's range too: out receives numbers only, so a caller that
	// shows a random BPM must check the kind itself.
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
	// Stops count even under a specified BPM. Without them a specified range decides alone: 150 to
	// 150 is no change, whatever the tempo map does.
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

// A non-const Song picks this overload even for a plain read, and so goes through GetWritable;
// read through a const Song to get the other one.
std::vector<BackgroundChange> &Song::GetBackgroundChanges( BackgroundLayer bl )
{
	ASSERT_M( bl >= 0 && bl < NUM_BackgroundLayer, "iLayer >= 0 && iLayer < NUM_BackgroundLayer" );
	return m_BackgroundChanges[bl].GetWritable();
}

void Song::AddBackgroundChange( BackgroundLayer bl, const BackgroundChange &seg )
{
	std::vector<BackgroundChange> &v = GetBackgroundChanges( bl );
	// The beats are compared exactly, so a change a fraction of a beat away is kept. Removing the
	// old entry before the push leaves one change on the beat.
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
	// Stable, so labels on one beat keep their order and saving repeatedly does not shuffle them.
	std::stable_sort( m_Labels.begin(), m_Labels.end(), []( const SongLabel &a, const SongLabel &b ) { return a.m_fBeat < b.m_fBeat; } );
}

Song::~Song()
{
	if( !m_StepsOwnership.m_bOwns || m_vpSteps.empty() )
		return;
	for( Steps *pSteps : m_vpSteps )
		delete pSteps;
	// The chart-key cache must not hand these out to a later song made at
	// the same address.
	StepsKey::ClearCache();
}

// Must hold before a type is used as an index into m_vpStepsByType or m_AutoGenPending.
static bool IsRealStepsType( StepsType st ) { return st >= 0 && st < NUM_STEPS_TYPES; }

// Returns the live list, not a copy. Adding a chart while looping over it can reallocate the
// vector under the loop, and so can asking for a type whose charts are still pending while looping
// over the list of all charts.
const std::vector<Steps *> &Song::GetStepsByStepsType( StepsType st ) const
{
	if( st == STEPS_TYPE_INVALID )
	{
		// Any type: every type's generated charts, as if all were made at load.
		for( int t = 0; t < NUM_STEPS_TYPES; ++t )
			MakePendingAutoGen( (StepsType) t );
		// Made in the order their types were asked for; generating them all
		// at once would have listed them by type, before any chart added
		// since, and this list is in that order.
		if( m_iAutoGenSources == 0 )
			return m_vpSteps; // nothing was generated on first ask
		// Generated charts rank by type and all others after them, which is where a later addition
		// would stand had everything been generated at once.
		const auto Rank = []( const Steps *p ) { return p->IsAutogen() ? (int) p->m_StepsType : (int) NUM_STEPS_TYPES; };
		const auto Less = [&Rank]( const Steps *a, const Steps *b ) { return Rank( a ) < Rank( b ); };
		std::vector<Steps *> &v = const_cast<Song *>( this )->m_vpSteps;
		// The first m_iAutoGenSources entries were there before any generation and stay put. With
		// 2 sources, the list A, B, generated type 5, new edit, generated type 3 becomes A, B,
		// type 3, type 5, edit. The min keeps the start inside a list that has since become
		// shorter.
		const auto itMade = v.begin() + std::min( m_iAutoGenSources, v.size() );
		// Checked first so that a list already in order is not written to; the stable sort keeps
		// charts of equal rank as they were.
		if( !std::is_sorted( itMade, v.end(), Less ) )
			std::stable_sort( itMade, v.end(), Less );
		return m_vpSteps;
	}
	ASSERT_M( IsRealStepsType( st ), ssprintf( "%i", st ) );
	MakePendingAutoGen( st );
	return m_vpStepsByType[st];
}

void Song::AddSteps( Steps *pSteps )
{
	// The type must be final before the call, since it chooses the list the chart is filed in. A
	// generated chart skips the step below, so adding one does not set off generation itself.
	ASSERT_M( IsRealStepsType( pSteps->m_StepsType ), ssprintf( "%i", pSteps->m_StepsType ) );
	// A type's generated charts, had they been made at once, would come
	// before a chart added since.
	if( !pSteps->IsAutogen() )
		MakePendingAutoGen( pSteps->m_StepsType );
	// Each chart stands in both lists; code that removes one must take it out of both.
	m_vpSteps.push_back( pSteps );
	m_vpStepsByType[pSteps->m_StepsType].push_back( pSteps );
}

void Song::GetSteps( std::vector<Steps *> &out, StepsType st, Difficulty dc, int iMeterLow, int iMeterHigh,
	const CStdString &sDescription, bool bIncludeAutogen, unsigned uHash, int iMaxToGet ) const
{
	// Needed because the count is lowered before it is tested: a 0 would become -1 at the first
	// match, which means no limit, and every match would be returned.
	if( iMaxToGet == 0 )
		return;
	// Matches are appended, so out keeps what it held. Pending charts of st are generated here
	// even when bIncludeAutogen is false.
	for( Steps *pSteps : GetStepsByStepsType( st ) )
	{
		if( dc != DIFFICULTY_INVALID && pSteps->GetDifficulty() != dc )
			continue;
		if( iMeterLow != -1 && pSteps->GetMeter() < iMeterLow )
			continue;
		if( iMeterHigh != -1 && pSteps->GetMeter() > iMeterHigh )
			continue;
		// Empty means any description, so charts without one cannot be singled out here;
		// GetStepsByDescription compares an empty string literally.
		if( !sDescription.empty() && pSteps->GetDescription() != sDescription )
			continue;
		if( uHash != 0 && pSteps->GetOriginal()->GetHash() != uHash )
			continue;
		if( !bIncludeAutogen && pSteps->IsAutogen() )
			continue;
		out.push_back( pSteps );
		// With a limit of 2 the first match leaves 1 and the second leaves 0 and returns; -1 is
		// never lowered.
		if( iMaxToGet != -1 && --iMaxToGet == 0 )
			return;
	}
}

Steps *Song::GetOneSteps( StepsType st, Difficulty dc, int iMeterLow, int iMeterHigh, const CStdString &sDescription,
	unsigned uHash, bool bIncludeAutogen ) const
{
	std::vector<Steps *> v;
	// GetSteps takes bIncludeAutogen before uHash, the reverse of this method. Bool and unsigned
	// convert silently, so swapped arguments would still compile.
	GetSteps( v, st, dc, iMeterLow, iMeterHigh, sDescription, bIncludeAutogen, uHash, 1 );
	return v.empty() ? nullptr : v[0];
}

// Leaves early for a pending type when only the song's own charts are wanted, which spares
// generating charts just to reject them. The type is checked first because bitset::test throws on
// an index out of range.
Steps *Song::GetStepsByDifficulty( StepsType st, Difficulty dc, bool bIncludeAutogen ) const
{
	// A type whose charts are still to be generated has none of its own.
	if( !bIncludeAutogen && IsRealStepsType( st ) && m_AutoGenPending.test( st ) )
		return nullptr;
	for( Steps *pSteps : GetStepsByStepsType( st ) )
		if( (dc == DIFFICULTY_INVALID || pSteps->GetDifficulty() == dc) && (bIncludeAutogen || !pSteps->IsAutogen()) )
			return pSteps;
	return nullptr;
}

Steps *Song::GetStepsByMeter( StepsType st, int iMeterLow, int iMeterHigh ) const
{
	// Both bounds are inclusive: 5 to 7 accepts meters 5, 6 and 7.
	for( Steps *pSteps : GetStepsByStepsType( st ) )
		if( pSteps->GetMeter() >= iMeterLow && pSteps->GetMeter() <= iMeterHigh )
			return pSteps;
	return nullptr;
}

Steps *Song::GetStepsByDescription( StepsType st, const CStdString &sDescription ) const
{
	for( Steps *pSteps : GetStepsByStepsType( st ) )
		if( pSteps->GetDescription() == sDescription )
			return pSteps;
	return nullptr;
}

Steps *Song::GetClosestSteps( StepsType st, Difficulty dc, bool bIgnoreLocked ) const
{
	ASSERT_M( dc != DIFFICULTY_INVALID, "dc != DIFFICULTY_INVALID" );
	Steps *pClosest = nullptr;
	// Larger than any gap between two difficulties, so the first eligible chart is always taken.
	// With none eligible the result is null.
	int iClosestDistance = 999;
	for( Steps *pSteps : GetStepsByStepsType( st ) )
	{
		// One-way: a request for Edit still considers the regular charts, and gets the nearest of
		// them when there is no edit.
		if( pSteps->GetDifficulty() == DIFFICULTY_EDIT && dc != DIFFICULTY_EDIT )
			continue;
		if( bIgnoreLocked && IsStepsLocked( this, pSteps ) )
			continue;
		const int iDistance = abs( (int) dc - (int) pSteps->GetDifficulty() );
		// Strictly less, so of two charts one step below and one step above dc the one listed
		// first stays.
		if( iDistance < iClosestDistance )
		{
			pClosest = pSteps;
			iClosestDistance = iDistance;
		}
	}
	return pClosest;
}

void Song::GetUnlockedStepsByStepsType( std::vector<Steps *> &out, StepsType st ) const
{
	// Unlike the other searches, this one does not accept STEPS_TYPE_INVALID for any type.
	ASSERT_M( IsRealStepsType( st ), ssprintf( "%i", st ) );
	for( Steps *pSteps : GetStepsByStepsType( st ) )
		if( !IsStepsLocked( this, pSteps ) )
			out.push_back( pSteps );
}

bool Song::HasStepsType( StepsType st ) const
{
	// Generated charts count, and asking makes them, so a type the song lacks can still answer
	// true.
	return !GetStepsByStepsType( st ).empty();
}

bool Song::HasStepsTypeAndDifficulty( StepsType st, Difficulty dc ) const
{
	return GetOneSteps( st, dc, -1, -1, CStdString(), 0, true ) != nullptr;
}

bool Song::HasStepsTypeForStyle( const Style *pStyle ) const
{
	return HasStepsType( pStyle->m_StepsType );
}

bool Song::HasEdits( StepsType st ) const
{
	return GetStepsByDifficulty( st, DIFFICULTY_EDIT ) != nullptr;
}

bool Song::IsEasy( StepsType st ) const
{
	DisplayBpms bpms;
	GetDisplayBpms( bpms );
	return IsEasy( st, bpms );
}

bool Song::IsEasy( StepsType st, const DisplayBpms &bpms ) const
{
	// A range of 120 to 194 spans 74 and passes, 120 to 195 spans 75 and does not; a top of 250
	// fails however steady the song is.
	if( bpms.GetMax() >= 250 || bpms.GetMax() - bpms.GetMin() >= 75 )
		return false;
	if( GetStepsByDifficulty( st, DIFFICULTY_BEGINNER ) != nullptr )
		return true;
	// A beginner chart is enough at any meter, but an easy chart has to be meter 1.
	const Steps *pEasy = GetStepsByDifficulty( st, DIFFICULTY_EASY );
	return pEasy != nullptr && pEasy->GetMeter() == 1;
}

void Song::ReCalculateRadarValuesAndLastBeat( float fLengthSeconds )
{
	// SaveToSongFile passes -1 to land here: the steps length is tried first, then the music
	// length if that is at most 1 as well.
	if( fLengthSeconds <= 1 )
		fLengthSeconds = m_fStepsLengthSeconds;
	if( fLengthSeconds <= 1 )
		fLengthSeconds = m_fMusicLengthSeconds;

	// Start values that any real beat replaces. When no chart counts they are stored as they are:
	// FLT_MAX as the first beat and 0 as the last.
	float fFirst = FLT_MAX, fLast = 0;
	// Walks the list directly instead of through GetStepsByStepsType, so recalculating does not
	// generate pending charts.
	for( Steps *pSteps : m_vpSteps )
	{
		// Comes before the skip below, so generated charts, edits and lights get radar values
		// although they do not set the beats.
		pSteps->CalculateRadarValues( fLengthSeconds );
		// Lights charts and edits do not decide how long the song plays.
		if( pSteps->IsAutogen() || pSteps->IsPlayerEdit() || pSteps->m_StepsType == STEPS_TYPE_LIGHTS_CABINET )
			continue;
		NoteData nd;
		pSteps->GetNoteData( nd );
		// A chart with no note past row 0 says nothing about how long the song plays, so it does
		// not widen the range.
		if( nd.GetLastRow() == 0 )
			continue;
		fFirst = std::min( fFirst, nd.GetFirstBeat() );
		fLast = std::max( fLast, nd.GetLastBeat() );
	}
	m_fFirstBeat = fFirst;
	m_fLastBeat = fLast;
}

static bool EditorSaveOlds() { return PREFSMAN == nullptr || PREFSMAN->m_bEditorSaveOlds; }
static bool EditorSaveDWIs() { return PREFSMAN != nullptr && PREFSMAN->m_bEditorSaveDWIs; }

static void Trace( const CStdString &sLine )
{
	// The line goes through "%s" because it can hold a path, and a percent sign in it would
	// otherwise be read as a format.
	if( LOG )
		LOG->Trace( "%s", sLine.c_str() );
}

static CStdString SaveTarget( const CStdString &sPath, bool bAutosave )
{
	return bAutosave ? sPath + ".auto" : sPath;
}

// A failed backup does not stop the save. It goes through a temporary name,
// so a cut-short copy never takes the place of the last good backup.
static void BackUp( const CStdString &sPath )
{
	CStdString sError;
	// The order of the tests matters: the copy runs whether or not there is a log, and LOG is
	// looked at only after a failure.
	if( IsAFile( sPath ) && !CopyFileSafely( sPath, sPath + ".old", sError ) && LOG )
		LOG->Warn( "Backup of \"%s\" failed: %s", sPath.c_str(), sError.c_str() );
}

bool Song::SaveToSongFile()
{
	Trace( "Song::SaveToSongFile()" );
	SortLabels();
	// Must precede the writers, so that the files get beats and radar values that fit the charts
	// as edited; the translated titles go out the same way.
	ReCalculateRadarValuesAndLastBeat( -1 );
	TranslateTitles();

	const bool bWritten = SaveToJXFile( GetSongFilePath(), false, false );
	// Tried even when the JX file failed, so one bad write does not cost the other. The cache's
	// result is left out of the return value.
	const bool bDWIWritten = !EditorSaveDWIs() || SaveToDWIFile( false );
	SaveToCacheFile();
	// Without the JX file the other chart files are all the folder has.
	if( bWritten )
		MoveOtherChartFilesAside();
	// A DWI file asked for and not written is a failed save too.
	return bWritten && bDWIWritten;
}

void Song::MoveOtherChartFilesAside() const
{
	std::vector<CStdString> asFiles;
	GetDirListing( m_sSongDir + "*.bms", asFiles, false, true );
	GetDirListing( m_sSongDir + "*.ksf", asFiles, false, true );
	for( const CStdString &sFile : asFiles )
	{
		// The pattern also matches a folder with such a name, which is left alone.
		if( !IsAFile( sFile ) )
			continue;
		CStdString sError;
		// The original is removed only once its copy is complete; on a failed copy it stays and
		// the loop goes on to the next file.
		if( !CopyFileSafely( sFile, sFile + ".old", sError ) )
		{
			if( LOG )
				LOG->Warn( "Backup of \"%s\" failed", sFile.c_str() );
			continue;
		}
		FILEMAN->Remove( sFile );
	}
}

bool Song::AutoSaveToSongFile()
{
	Trace( "Song::AutoSaveToSongFile()" );
	// Labels are the one thing an autosave changes in the song; titles, radar values and beats
	// stay as the editor has them.
	SortLabels();
	const bool bWritten = SaveToJXFile( GetSongFilePath(), false, true );
	const bool bDWIWritten = !EditorSaveDWIs() || SaveToDWIFile( true );
	return bWritten && bDWIWritten;
}

bool Song::SaveToJXFile( const CStdString &sPath, bool bSavingCache, bool bAutosave ) const
{
	// Only a plain save makes a backup. With both flags set autosave wins: the ".auto" file is
	// written without the cache-only tags.
	Trace( ssprintf( "Song::SaveToJXFile('%s')", sPath.c_str() ) );
	if( !bSavingCache && !bAutosave && EditorSaveOlds() )
		BackUp( sPath );
	// An autosave is never the cache.
	return NotesWriterJX::Write( SaveTarget( sPath, bAutosave ), *this, bSavingCache && !bAutosave );
}

bool Song::SaveToDWIFile( bool bAutosave ) const
{
	// Same folder and base name as the song file, so "a.jx" is saved as "a.dwi", or as
	// "a.dwi.auto" on autosave.
	const CStdString sPath = SetExtension( GetSongFilePath(), "dwi" );
	Trace( ssprintf( "Song::SaveToDWIFile(%s)", sPath.c_str() ) );
	if( !bAutosave )
		BackUp( sPath );
	return NotesWriterDWI::Write( SaveTarget( sPath, bAutosave ), *this );
}

// The three GMD forms differ only in the writer passed on and in the name that goes to the log.
bool Song::SaveToGMDFile( bool bAutosave ) { return SaveToGMDForm( "SaveToGMDFile", NotesWriterGMD::Write, bAutosave ); }
bool Song::SaveToSegmentedGMDFile( bool bAutosave ) { return SaveToGMDForm( "SaveToSegmentedGMDFile", NotesWriterGMD::WriteSegmented, bAutosave ); }
bool Song::SaveToSkeletonGMDFile( bool bAutosave ) { return SaveToGMDForm( "SaveToSkeletonGMDFile", NotesWriterGMD::WriteSkeleton, bAutosave ); }

bool Song::SaveToGMDForm( const char *szFunction, GMDWriter write, bool bAutosave )
{
	const CStdString sPath = SetExtension( GetSongFilePath(), "gmd" );
	Trace( ssprintf( "Song::%s('%s')", szFunction, sPath.c_str() ) );
	// Sorting changes the song, which is why the GMD saves are not const while the JX and DWI ones
	// are.
	SortLabels();
	if( EditorSaveOlds() )
		BackUp( sPath );
	return write( SaveTarget( sPath, bAutosave ), *this );
}

bool Song::SaveToCacheFile() const
{
	// The index vouches for the cache file, so it changes only once the new
	// file is in place: a failed write leaves an older cache that the folder
	// hash no longer matches.
	if( !SaveToJXFile( GetCacheFilePath(), true, false ) )
		return false;
	// Without an index the cache file is still written and the call succeeds, but no hash is
	// recorded for it.
	if( SONGINDEX )
		SONGINDEX->AddCacheIndex( m_sSongDir, GetHashForDirectory( m_sSongDir ) );
	return true;
}

namespace
{
std::mutex g_TitleSubstMutex;
std::unique_ptr<TitleSubstitution> g_pTitleSubst;
}

void Song::TranslateTitles()
{
	const TitleSubstitution *pSubst;
	{
		// Songs load on several threads; the rules are read once, before
		// any of them uses them, and only read afterwards.
		std::lock_guard<std::mutex> lock( g_TitleSubstMutex );
		if( !g_pTitleSubst )
			g_pTitleSubst.reset( new TitleSubstitution( "songs" ) );
		// The plain pointer is used after the lock is released, so that loading threads do not
		// wait for each other's substitutions. It stays valid only while nobody calls
		// ReloadTitleRules.
		pSubst = g_pTitleSubst.get();
	}
	// All six fields go in and all six come back, so a rule's change to any of them reaches the
	// song.
	TitleFields tf;
	tf.Title = m_sMainTitle;
	tf.Subtitle = m_sSubTitle;
	tf.Artist = m_sArtist;
	tf.TitleTranslit = m_sMainTitleTranslit;
	tf.SubtitleTranslit = m_sSubTitleTranslit;
	tf.ArtistTranslit = m_sArtistTranslit;
	pSubst->Subst( tf );
	m_sMainTitle = tf.Title;
	m_sSubTitle = tf.Subtitle;
	m_sArtist = tf.Artist;
	m_sMainTitleTranslit = tf.TitleTranslit;
	m_sSubTitleTranslit = tf.SubtitleTranslit;
	m_sArtistTranslit = tf.ArtistTranslit;
}

void Song::ReloadTitleRules()
{
	std::lock_guard<std::mutex> lock( g_TitleSubstMutex );
	// Deletes the rules that a running TranslateTitles may still point to, hence the ban on
	// calling this during loading. Songs already translated keep their titles until they are
	// translated again.
	g_pTitleSubst.reset();
}
