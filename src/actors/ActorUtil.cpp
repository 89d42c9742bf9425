/*
 * Turns XML nodes and file paths into actors. LoadFromNode settles which class a node asks for and
 * calls its registered creator, or resolves the node's file and hands it to MakeActor, which
 * chooses by file type and, for XML and actor files, comes back to LoadFromNode. They share the
 * class registry, the hooks that other code installs, and the file stack and depth count that end
 * runaway nesting. A file that can't be loaded gives a placeholder, not null. The remaining
 * functions position actors, give them commands from theme metrics and sort them for drawing.
 */
#include "core/global.h"
#include "actors/ActorUtil.h"
#include "actors/ActorFrameAutoDeleteChildren.h"
#include "actors/Quad.h"
#include "actors/Sprite.h"
#include "arch/Dialog/Dialog.h"
#include "config/IniFile.h"
#include "config/XmlFile.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "files/RageFileManager.h"
#include "files/RageFileHelpers.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "themes/LuaHelpers.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <map>

using namespace ActorUtil;

namespace
{
// A local static, because classes register during static initialisation, in no fixed order between
// source files; a plain global might not be constructed yet.
std::map<CStdString, ActorUtil::CreateFn> &Registry()
{
	static std::map<CStdString, ActorUtil::CreateFn> m;
	return m;
}

ActorUtil::GetSongFn g_pfnCurrentSong = nullptr, g_pfnRandomSong = nullptr;
ActorUtil::GetCourseFn g_pfnCurrentCourse = nullptr, g_pfnRandomCourse = nullptr;
// Constant-initialised, so a hook installed by another file's static initialiser is not wiped
// afterwards.
ActorUtil::MakeFromPathFn g_apfnMakeFromPath[NUM_FileType] = {};

// The files being loaded, outermost first, and the nesting of node loads.
std::vector<CStdString> g_asLoading;
// Counts the LoadFromNode calls now in progress.
int g_iNodeDepth = 0;

// Undoes its count on every return path, of which LoadFromNode has many.
struct DepthGuard
{
	DepthGuard() { ++g_iNodeDepth; }
	~DepthGuard() { --g_iNodeDepth; }
};
struct FileGuard
{
	explicit FileGuard( const CStdString &s ) { g_asLoading.push_back( s ); }
	~FileGuard() { g_asLoading.pop_back(); }
};

// Dialogs grab no devices: let the input layer let go first.
void ShowOK( const CStdString &sMessage )
{
	LuaHelpers::BeforeErrorReport();
	Dialog::OK( sMessage, "" );
}

// Parsing keeps several copies of a file (text, tree, attribute strings);
// real actor files are a few kilobytes.
const int MAX_ACTOR_FILE_BYTES = 1 << 20;

bool TooBigToLoad( const CStdString &sPath )
{
	const int iBytes = FILEMAN->GetFileSizeInBytes( sPath );
	if( iBytes <= MAX_ACTOR_FILE_BYTES )
		return false;
	ShowOK( ssprintf( "Error loading %s: it is %d bytes, more than the %d an actor file may hold", sPath.c_str(), iBytes, MAX_ACTOR_FILE_BYTES ) );
	return true;
}

// Each element becomes a node and an actor, together well over a kilobyte,
// from as little as 7 bytes of text ("<Quad/>"): an element per 256 bytes
// of the file, and 1024 in any file, keeps what a file costs within a few
// times its size where it matters, near the cap.
int MaxXmlElements( const CStdString &sPath )
{
	// A file of 1 MiB may have 4096 elements; up to 256 KiB the floor of 1024 applies.
	return std::max( 1024, FILEMAN->GetFileSizeInBytes( sPath ) / 256 );
}

Actor *LoadXmlFile( const CStdString &sPath, const CStdString &sDir )
{
	if( TooBigToLoad( sPath ) )
		return ActorUtil::MakeVisiblePlaceholder();
	// The tree is gone when this function returns, so a creator must copy what it needs from its
	// node.
	XmlNode xml;
	if( !xml.LoadFromFile( sPath, MaxXmlElements( sPath ) ) )
	{
		ShowOK( ssprintf( "Error loading %s", sPath.c_str() ) );
		return ActorUtil::MakeVisiblePlaceholder();
	}
	return ActorUtil::LoadFromNode( sDir, &xml );
}

Actor *MakeFromPath( ActorUtil::FileType ft, const CStdString &sPath )
{
	if( g_apfnMakeFromPath[ft] )
		return g_apfnMakeFromPath[ft]( sPath );
	if( LOG )
		LOG->Warn( "No actor class loads %s files yet: \"%s\"", FileTypeToString( ft ).c_str(), sPath.c_str() );
	return ActorUtil::MakeVisiblePlaceholder();
}

// The texture goes in first, so that commands run while the node loads find the sprite ready.
Sprite *MakeSpriteOf( const RageTextureID &id, const CStdString &sDir, const XmlNode *pNode )
{
	Sprite *p = new Sprite;
	p->Load( id );
	p->LoadFromNode( sDir, pNode );
	return p;
}

CStdString FallbackBanner()
{
	return THEME ? THEME->GetPath( EC_GRAPHICS, "Common", "fallback banner" ) : CStdString();
}

// Up to 300 random picks, stopping at the first that qualifies; the last
// drawn when none does; null when the library has none.
template<class T, class Pred>
T *PickRandom( T *(*pfn)(), Pred bQualifies )
{
	if( pfn == nullptr )
		return nullptr;
	T *pLast = nullptr;
	for( int i = 0; i < 300; ++i )
	{
		T *p = pfn();
		if( p == nullptr )
			break;
		// Kept before the test, so a library in which nothing qualifies still yields a pick.
		pLast = p;
		if( bQualifies( p ) )
			break;
	}
	return pLast;
}

// A banner comes from the current song or course, else from a random pick, else from the theme's
// fallback. A background goes from the current song straight to the fallback.
Actor *MakeSongOrCourseActor( const CStdString &sClass, const CStdString &sDir, const XmlNode *pNode )
{
	if( sClass == "SongBackground" )
	{
		Song *pSong = g_pfnCurrentSong ? g_pfnCurrentSong() : nullptr;
		CStdString sPath;
		if( pSong && pSong->HasBackground() )
			sPath = pSong->GetBackgroundPath();
		else if( THEME )
			sPath = THEME->GetPath( EC_GRAPHICS, "Common", "fallback background" );
		return MakeSpriteOf( Sprite::SongBackgroundTexture( RageTextureID( sPath ) ), sDir, pNode );
	}
	CStdString sPath;
	if( sClass == "SongBanner" )
	{
		Song *pSong = g_pfnCurrentSong ? g_pfnCurrentSong() : nullptr;
		if( pSong == nullptr )
			pSong = PickRandom( g_pfnRandomSong, []( Song *p ) { return p->IsShownInList(); } );
		if( pSong && pSong->HasBanner() )
			sPath = pSong->GetBannerPath();
	}
	else
	{
		Course *pCourse = g_pfnCurrentCourse ? g_pfnCurrentCourse() : nullptr;
		if( pCourse == nullptr )
			pCourse = PickRandom( g_pfnRandomCourse, []( Course *p ) { return p->IsNotEndless() && !p->m_bAutogen; } );
		if( pCourse && pCourse->HasBanner() )
			sPath = pCourse->m_sBannerFile;
	}
	// Also reached when a song or course was found but has no banner.
	if( sPath.empty() )
		sPath = FallbackBanner();
	return MakeSpriteOf( Sprite::SongBannerTexture( RageTextureID( sPath ) ), sDir, pNode );
}

bool TooDeep( const CStdString &sWhat )
{
	if( g_iNodeDepth < ActorUtil::MAX_LOAD_DEPTH )
		return false;
	if( LOG )
		LOG->Warn( "Actor files nest more than %d deep at \"%s\"; the rest is not loaded", ActorUtil::MAX_LOAD_DEPTH, sWhat.c_str() );
	return true;
}

void ActorFrameOfNode( ActorFrame *p, const CStdString &sDir, const XmlNode *pNode )
{
	// The frame's own attributes are read before its children are made, so a command run by this
	// first call finds no children from the node yet.
	p->LoadFromNode( sDir, pNode );
	p->LoadChildrenFromNode( sDir, pNode );
}

Actor *CreateActorFrame( const CStdString &sDir, const XmlNode *pNode )
{
	ActorFrame *p = new ActorFrameAutoDeleteChildren;
	ActorFrameOfNode( p, sDir, pNode );
	return p;
}

// Children of frames are loaded through the registry.
const bool g_bInstallChildLoader = ( ActorFrame::SetLoadChildFn( &ActorUtil::LoadFromNode ), true );
}

REGISTER_ACTOR_CLASS_WITH_NAME( "ActorFrame", &CreateActorFrame )

CStdString ActorUtil::FileTypeToString( FileType ft )
{
	// Indexed by the enum's value, so the order must match FileType.
	static const char *const NAMES[NUM_FileType] = { "Actor", "Bitmap", "Sprite", "Movie", "Directory", "Xml", "Model", "Sound" };
	if( ft == FT_Invalid )
		return CStdString();
	ASSERT_M( ft < NUM_FileType, "x < NUM_FileType" );
	return NAMES[ft];
}

void ActorUtil::Register( const CStdString &sClassName, CreateFn pfn )
{
	auto &m = Registry();
	// Two classes under one name are a fatal error, not a silent replacement that would depend on
	// initialisation order.
	if( m.count( sClassName ) )
		FAIL_M( ssprintf( "Actor class '%s' already registered.", sClassName.c_str() ) );
	m[sClassName] = pfn;
}

bool ActorUtil::IsRegistered( const CStdString &sClassName )
{
	return Registry().count( sClassName ) != 0;
}

Actor *ActorUtil::Create( const CStdString &sClassName, const CStdString &sDir, const XmlNode *pNode )
{
	auto it = Registry().find( sClassName );
	// The name must be registered; LoadFromNode asks IsRegistered before it calls.
	ASSERT_M( it != Registry().end(), ssprintf( "Actor '%s' is not registered.", sClassName.c_str() ) );
	return it->second( sDir, pNode );
}

void ActorUtil::SetCurrentSongFn( GetSongFn pfn ) { g_pfnCurrentSong = pfn; }
void ActorUtil::SetCurrentCourseFn( GetCourseFn pfn ) { g_pfnCurrentCourse = pfn; }
void ActorUtil::SetRandomSongFn( GetSongFn pfn ) { g_pfnRandomSong = pfn; }
void ActorUtil::SetRandomCourseFn( GetCourseFn pfn ) { g_pfnRandomCourse = pfn; }
Song *ActorUtil::GetCurrentSong() { return g_pfnCurrentSong ? g_pfnCurrentSong() : nullptr; }

void ActorUtil::SetMakeFromPathFn( FileType ft, MakeFromPathFn pfn )
{
	ASSERT( ft < NUM_FileType );
	g_apfnMakeFromPath[ft] = pfn;
}

ActorUtil::FileType ActorUtil::GetFileType( const CStdString &sPath )
{
	CStdString sExt = GetExtension( sPath );
	sExt.MakeLower();
	if( sExt == "xml" ) return FT_Xml;
	if( sExt == "actor" ) return FT_Actor;
	// Tested ahead of the remaining extensions, so a directory named "bg.png" counts as a
	// directory, not a bitmap.
	if( IsADirectory( sPath ) ) return FT_Directory;
	if( sExt == "png" || sExt == "jpg" || sExt == "gif" || sExt == "bmp" ) return FT_Bitmap;
	if( sExt == "avi" || sExt == "mpeg" || sExt == "mpg" ) return FT_Movie;
	if( sExt == "sprite" ) return FT_Sprite;
	if( sExt == "txt" || sExt == "model" ) return FT_Model;
	if( sExt == "ogg" || sExt == "wav" || sExt == "mp3" ) return FT_Sound;
	return FT_Invalid;
}

// Completes a name given without its extension, in place. "bg" finds "bg.png" even beside
// "bg2.png", but "bg.png" and "bg.jpg" together are ambiguous and the user is asked.
void ActorUtil::ResolvePath( CStdString &sPath, const CStdString &sName )
{
	SimplifyPath( sPath );
	for( ;; )
	{
		if( DoesFileExist( sPath ) )
			break;

		std::vector<CStdString> asPaths;
		GetDirListing( sPath + "*", asPaths, false, true );
		if( asPaths.size() > 1 )
			NarrowToExactName( sPath, asPaths );
		if( asPaths.size() == 1 )
		{
			sPath = asPaths[0];
			break;
		}

		const CStdString sMessage = asPaths.empty() ?
			ssprintf( "A file in '%s' references a file '%s' which doesn't exist.", sName.c_str(), sPath.c_str() ) :
			ssprintf( "A file in '%s' references a file '%s' which has multiple matches.", sName.c_str(), sPath.c_str() );
		LuaHelpers::BeforeErrorReport();
		const Dialog::Result r = Dialog::AbortRetryIgnore( sMessage, "BROKEN_FILE_REFERENCE" );
		if( r == Dialog::abort )
			RageFatalError( "%s", sMessage.c_str() );
		if( r == Dialog::retry )
		{
			// A cached listing would give the same answer again, so a retry drops it first.
			FlushDirCache();
			SimplifyPath( sPath );
			continue;
		}
		// Ignoring takes the first of several matches. With no match, a bare name gets ".png", so
		// MakeActor treats it as a bitmap and not as an unknown type.
		if( !asPaths.empty() )
			sPath = asPaths[0];
		else if( GetExtension( sPath ).empty() )
			sPath += ".png";
		break;
	}
	// Done after the loop, so a redirect is followed however the name was found.
	sPath = DerefRedir( sPath );
}

void ActorUtil::NarrowToExactName( const CStdString &sPrefix, std::vector<CStdString> &asPaths )
{
	std::vector<CStdString> asExact;
	for( const CStdString &s: asPaths )
		if( SetExtension( s, "" ).CompareNoCase( sPrefix ) == 0 )
			asExact.push_back( s );
	// With no exact match or several, the list stays as it was and the caller still sees the
	// ambiguity.
	if( asExact.size() == 1 )
		asPaths = asExact;
}

Actor *ActorUtil::MakeVisiblePlaceholder()
{
	Quad *p = new Quad;
	p->SetName( "Placeholder" );
	p->SetWidth( 64 );
	p->SetHeight( 64 );
	// Opaque magenta in the middle of the screen, so that broken content is hard to overlook.
	p->SetDiffuse( RageColor( 1, 0, 1, 1 ) );
	p->SetXY( ScreenDimensions::GetScreenWidth() / 2, ScreenDimensions::GetScreenHeight() / 2 );
	return p;
}

Actor *ActorUtil::MakeHiddenPlaceholder()
{
	Quad *p = new Quad;
	p->SetVisible( false );
	return p;
}

Actor *ActorUtil::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	ASSERT_M( pNode != nullptr, "Invalid XML Node specified!" );
	if( TooDeep( sDir ) )
		return MakeVisiblePlaceholder();
	DepthGuard depth;

	CStdString sExpression;
	// Comes before the class and file are read, so a node that is switched off loads no file.
	if( pNode->GetAttrValue( "Condition", sExpression ) && !LuaHelpers::RunExpressionB( sExpression ) )
		return MakeHiddenPlaceholder();

	CStdString sClass = pNode->m_sName;
	// The element's name is the default class. Type is read only when there is no Class.
	const bool bHasClass = pNode->GetAttrValue( "Class", sClass ) || pNode->GetAttrValue( "Type", sClass );

	CStdString sFile;
	const bool bHasFile = pNode->GetAttrValue( "File", sFile );
	if( bHasFile && sFile.empty() )
	{
		ShowOK( ssprintf( "The actor file in '%s' is as a blank, invalid File attribute \"%s\"", sDir.c_str(), sClass.c_str() ) );
		return MakeHiddenPlaceholder();
	}
	// Evaluated before the tests below, which look at the resulting name.
	LuaHelpers::RunAtExpressionS( sFile );
	const bool bIsAbsolute = !sFile.empty() && sFile[0] == '/';
	sFile.Replace( "\\", "/" );

	// Text without an explicit class wins over the special file names, and those names win over
	// any class the node gives.
	if( pNode->GetAttr( "Text" ) && !bHasClass )
		sClass = "BitmapText";
	else if( sFile.CompareNoCase( "songbackground" ) == 0 )
		sClass = "SongBackground";
	else if( sFile.CompareNoCase( "songbanner" ) == 0 )
		sClass = "SongBanner";
	else if( sFile.CompareNoCase( "coursebanner" ) == 0 )
		sClass = "CourseBanner";

	// Registered classes are tried first, so registering "SongBanner" would take over from the
	// handling below. Their creators get the whole node and deal with its File themselves.
	if( IsRegistered( sClass ) )
		return Create( sClass, sDir, pNode );
	if( sClass == "SongBackground" || sClass == "SongBanner" || sClass == "CourseBanner" )
		return MakeSongOrCourseActor( sClass, sDir, pNode );

	if( !bHasFile )
	{
		if( sClass == "Actor" || sClass == "Auxvar" || sClass == "Aux" )
		{
			Actor *p = new Actor;
			p->LoadFromNode( sDir, pNode );
			return p;
		}
		ShowOK( ssprintf( "The actor file in '%s' is missing the File attribute or has an invalid Class \"%s\"", sDir.c_str(), sClass.c_str() ) );
		return MakeHiddenPlaceholder();
	}

	CStdString sPath = bIsAbsolute ? sFile : sDir + sFile;
	ResolvePath( sPath, sDir );
	Actor *pActor = MakeActor( RageTextureID( sPath ) );
	// The qualified call runs the base loading alone. An actor that came from a nested file thus
	// keeps what that file set up and gets this node's basic attributes on top.
	pActor->Actor::LoadFromNode( sDir, pNode );
	return pActor;
}

Actor *ActorUtil::MakeActor( const RageTextureID &id )
{
	CStdString sPath = id.filename;
	const FileType ft = GetFileType( sPath );
	// One spelling for each directory lets the ring check below compare paths, and "default.xml"
	// can be appended directly.
	if( ft == FT_Directory && sPath.Right( 1 ) != "/" )
		sPath += "/";

	// If a.xml names b.xml and b.xml names a.xml, the second request for a.xml stops here. A
	// directory and its default.xml are separate entries, so a ring through both can run a round
	// longer.
	if( std::find( g_asLoading.begin(), g_asLoading.end(), sPath ) != g_asLoading.end() )
	{
		if( LOG )
			LOG->Warn( "The actor file \"%s\" is already being loaded (it names itself, or a ring of files does)", sPath.c_str() );
		return MakeVisiblePlaceholder();
	}
	if( TooDeep( sPath ) )
		return MakeVisiblePlaceholder();
	// Removed again on return, so siblings may load the same file one after another.
	FileGuard loading( sPath );

	switch( ft )
	{
	case FT_Bitmap:
	case FT_Sprite:
	case FT_Movie:
	{
		Sprite *p = new Sprite;
		// Passes the whole ID, not just the path, so whatever else the caller set in it reaches
		// the texture.
		p->Load( id );
		return p;
	}
	case FT_Xml:
		return LoadXmlFile( sPath, Dirname( sPath ) );
	case FT_Directory:
	{
		const CStdString sXml = sPath + "default.xml";
		if( IsAFile( sXml ) )
			return LoadXmlFile( sXml, sPath );
		return MakeFromPath( ft, sPath );
	}
	case FT_Model:
	case FT_Sound:
		return MakeFromPath( ft, sPath );
	case FT_Actor:
	{
		if( TooBigToLoad( sPath ) )
			return MakeVisiblePlaceholder();
		IniFile ini;
		// A theme's broken file shows its placeholder, as a broken XML file
		// does, rather than stopping the game.
		if( !ini.ReadFile( sPath ) )
		{
			ShowOK( ssprintf( "Error loading %s", sPath.c_str() ) );
			return MakeVisiblePlaceholder();
		}
		// The section belongs to ini, which must stay alive until LoadFromNode returns.
		const XmlNode *pSection = ini.GetChild( "Actor" );
		if( pSection == nullptr )
		{
			ShowOK( ssprintf( "The file '%s' doesn't have layer 'Actor'.", sPath.c_str() ) );
			return MakeVisiblePlaceholder();
		}
		return LoadFromNode( Dirname( sPath ), pSection );
	}
	default:
		ShowOK( ssprintf( "File \"%s\" has unknown type, \"%s\"", sPath.c_str(), FileTypeToString( ft ).c_str() ) );
		return MakeVisiblePlaceholder();
	}
}

void ActorUtil::SetXYFromMetrics( Actor *pActor, const CStdString &sGroup )
{
	ASSERT_M( !pActor->GetName().empty(), "In order to set XY coordinates from metrics.ini, the Actor must have a name!" );
	// An actor named "Title" reads the metrics "TitleY" and "TitleX".
	const float fY = THEME->GetMetricF( sGroup, pActor->GetName() + "Y" );
	const float fX = THEME->GetMetricF( sGroup, pActor->GetName() + "X" );
	pActor->SetXY( fX, fY );
}

void ActorUtil::LoadCommand( Actor &actor, const CStdString &sGroup, const CStdString &sCommandName )
{
	actor.AddCommand( sCommandName, THEME->GetMetricA( sGroup, actor.GetName() + sCommandName + "Command" ) );
}

void ActorUtil::LoadAllCommands( Actor &actor, const CStdString &sGroup )
{
	std::set<CStdString> asNames;
	THEME->GetMetricsThatBeginWith( sGroup, actor.GetName(), asNames );
	const size_t iPrefix = actor.GetName().size();
	for( const CStdString &sName: asNames )
	{
		// For the actor "Title", "TitleOnCommand" has 14 characters; less 5 for the name and 7 for
		// the suffix, "On" remains. The length test keeps that subtraction from wrapping below
		// zero.
		if( sName.size() < iPrefix + 7 || sName.Right( 7 ) != "Command" )
			continue;
		LoadCommand( actor, sGroup, sName.substr( iPrefix, sName.size() - iPrefix - 7 ) );
	}
}

void ActorUtil::LoadAndPlayCommand( Actor &actor, const CStdString &sGroup, const CStdString &sCommandName, Actor *pParent )
{
	// An unnamed actor has no metrics to look up. "Off" is quietly skipped for it, while any other
	// command fails the assertion below.
	if( sCommandName == "Off" && actor.GetName().empty() )
		return;
	ASSERT_M( !actor.GetName().empty(), ssprintf( "!actor.GetName().empty() ('%s', '%s')", sGroup.c_str(), sCommandName.c_str() ) );
	// A command the actor already has is played without a look at the metrics. Otherwise all its
	// commands are loaded together, and one still absent is asked for by name.
	if( !actor.HasCommand( sCommandName ) )
	{
		LoadAllCommands( actor, sGroup );
		if( !actor.HasCommand( sCommandName ) )
			LoadCommand( actor, sGroup, sCommandName );
	}
	actor.PlayCommand( sCommandName, pParent );
}

void ActorUtil::SetXYAndOnCommand( Actor *pActor, const CStdString &sGroup, Actor *pParent )
{
	if( pActor == nullptr )
		return;
	// The position is set first, so the "On" command starts from it and may move the actor.
	SetXYFromMetrics( pActor, sGroup );
	RunOnCommand( *pActor, sGroup, pParent );
}

void ActorUtil::SortByZPosition( std::vector<Actor *> &vActors )
{
	// Stable, so actors with equal Z keep their order in the list and overlap the same way in each
	// draw.
	std::stable_sort( vActors.begin(), vActors.end(),
		[]( const Actor *a, const Actor *b ) { return a->GetZ() < b->GetZ(); } );
}
