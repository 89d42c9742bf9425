/*
 * Builds a tree of background layers from a folder or a node. LoadFromAniDir empties the
 * animation, then either reads BGAnimation.ini or makes one layer per loose picture or movie. For
 * an INI, AddLayers creates the layers in number order and calls itself for imports, carrying the
 * chain of folders still open; LoadFromNode then applies the frame and scroller settings and the
 * declared length. The static objects at the end hand the creators to ActorUtil, so nodes and
 * folders can become animations.
 */
#include "core/global.h"
#include "actors/BGAnimation.h"
#include "actors/ActorUtil.h"
#include "actors/BGAnimationLayer.h"
#include "config/IniFile.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"
#include "themes/ActorCommands.h"
#include "themes/LuaHelpers.h"
#include <algorithm>
#include <climits>
#include <cstdio>

namespace
{
void Warn( const CStdString &sText )
{
	if( LOG )
		LOG->Warn( "%s", sText.c_str() );
}

CStdString WithSlash( const CStdString &s )
{
	// An empty string would become "/", the root, so LoadFromAniDir's return on an empty name has
	// to come first.
	return s.Right( 1 ) == "/" ? s : s + "/";
}

// A section without a number sorts after the numbered ones.
int LayerNumber( const CStdString &sSection, bool &bNumbered )
{
	int i;
	// "Layer12" gives 12 and "LayerFront" gives INT_MAX; i is read only when the scan filled it.
	bNumbered = sscanf( sSection.c_str(), "Layer%d", &i ) == 1;
	return bNumbered ? i : INT_MAX;
}
}

BGAnimation::~BGAnimation()
{
	DeleteAllChildren();
}

void BGAnimation::LoadFromAniDir( const CStdString &sDirIn, bool bGeneric )
{
	DeleteAllChildren();
	if( sDirIn.empty() )
		return;
	const CStdString sDir = WithSlash( sDirIn );
	if( !IsADirectory( sDir ) )
	{
		Warn( ssprintf( "The background animation \"%s\" isn't a directory", sDir.c_str() ) );
		return;
	}

	const CStdString sIni = sDir + "BGAnimation.ini";
	if( DoesFileExist( sIni ) )
	{
		IniFile ini;
		ini.ReadFile( sIni );
		// A false condition in [BGAnimation] stops only the layers; LoadFromNode below is still
		// called.
		AddLayersFromAniDir( sDir, &ini, bGeneric );

		const XmlNode *pBGAnimation = ini.GetChild( "BGAnimation" );
		// A copy takes the merged settings, and it exists even when the INI has no such section.
		// [BGAnimation] wins over [Scroller]: a key set to 1 in the first and 2 in the second
		// stays 1.
		XmlNode settings( "BGAnimation" );
		if( pBGAnimation )
			settings = *pBGAnimation;
		if( const XmlNode *pScroller = ini.GetChild( "Scroller" ) )
			for( const auto &attr: pScroller->GetAttrs() )
				if( settings.GetAttr( attr.first ) == nullptr )
					settings.AppendAttr( attr.first, attr.second );
		LoadFromNode( sDir, &settings );
		return;
	}

	static const char *const PATTERNS[] = { "*.png", "*.jpg", "*.gif", "*.avi", "*.mpg", "*.mpeg", "*.sprite" };
	std::vector<CStdString> asFiles;
	for( const char *szPattern: PATTERNS )
		GetDirListing( sDir + szPattern, asFiles, false, true );
	// The listing is grouped by pattern; sorting makes the file names alone decide the order in
	// which layers are added.
	SortStringsNoCase( asFiles );
	for( const CStdString &sPath: asFiles )
	{
		if( Basename( sPath ).Left( 1 ) == "_" )
			continue;
		BGAnimationLayer *pLayer = new BGAnimationLayer( bGeneric );
		pLayer->LoadFromFile( sPath );
		AddChild( pLayer );
	}
}

void BGAnimation::AddLayersFromAniDir( const CStdString &sDir, const XmlNode *pIni, bool bGeneric )
{
	// The chain starts with the folder itself, so a folder that imports itself is caught as well.
	std::vector<CStdString> asChain( 1, WithSlash( sDir ) );
	AddLayers( WithSlash( sDir ), pIni, bGeneric, asChain );
}

void BGAnimation::AddLayers( const CStdString &sDir, const XmlNode *pIni, bool bGeneric, std::vector<CStdString> &asChain )
{
	if( const XmlNode *pBGAnimation = pIni->GetChild( "BGAnimation" ) )
	{
		CStdString sCond;
		if( pBGAnimation->GetAttrValue( "Condition", sCond ) || pBGAnimation->GetAttrValue( "Cond", sCond ) )
			if( !LuaHelpers::RunExpressionB( sCond ) )
				return;
	}

	struct Section { const XmlNode *pNode; int iNumber; };
	std::vector<Section> aLayers;
	for( const auto &child: pIni->GetChildren() )
	{
		if( !BeginsWith( child.first, "Layer" ) )
			continue;
		bool bNumbered;
		const int iNumber = LayerNumber( child.first, bNumbered );
		if( !bNumbered )
			Warn( ssprintf( "%sBGAnimation.ini: the section [%s] has no layer number; it comes after the numbered layers",
				sDir.c_str(), child.first.c_str() ) );
		// The entries point into pIni's nodes, so the INI must outlive this call; for an import,
		// the local ini below does.
		aLayers.push_back( Section{ child.second, iNumber } );
	}
	// Order is by number, not by text: Layer2 comes before Layer10. Equal numbers keep the order
	// in which they were found.
	std::stable_sort( aLayers.begin(), aLayers.end(), []( const Section &a, const Section &b ) { return a.iNumber < b.iNumber; } );

	for( const Section &layer: aLayers )
	{
		CStdString sImport;
		if( layer.pNode->GetAttrValue( "Import", sImport ) )
		{
			CStdString sCond;
			if( layer.pNode->GetAttrValue( "Condition", sCond ) && !LuaHelpers::RunExpressionB( sCond ) )
				continue;
			CStdString sImportDir = sDir + sImport;
			// Simplifying comes before the chain test, which compares text: a folder reached
			// through ".." needs the same spelling each time.
			SimplifyPath( sImportDir );
			sImportDir = WithSlash( sImportDir );
			if( !IsADirectory( sImportDir ) )
			{
				Warn( ssprintf( "%sBGAnimation.ini: [%s] imports \"%s\", which isn't a directory", sDir.c_str(), layer.pNode->m_sName.c_str(), sImport.c_str() ) );
				continue;
			}
			// Only folders still open are in the chain, so importing one folder twice side by side
			// is allowed.
			if( std::find( asChain.begin(), asChain.end(), sImportDir ) != asChain.end() )
			{
				Warn( ssprintf( "%sBGAnimation.ini: [%s] imports \"%s\", which is already being imported; skipped",
					sDir.c_str(), layer.pNode->m_sName.c_str(), sImportDir.c_str() ) );
				continue;
			}
			// The chain also counts the starting folder: at size 17, 16 imports are open and the
			// next one is refused.
			if( (int) asChain.size() > MAX_IMPORT_DEPTH )
			{
				Warn( ssprintf( "%sBGAnimation.ini: imports nest more than %d deep at \"%s\"; skipped",
					sDir.c_str(), MAX_IMPORT_DEPTH, sImportDir.c_str() ) );
				continue;
			}
			IniFile ini;
			const CStdString sIni = sImportDir + "BGAnimation.ini";
			// Without this file the import adds no layers; loose pictures are not looked for here.
			if( DoesFileExist( sIni ) )
				ini.ReadFile( sIni );
			asChain.push_back( sImportDir );
			AddLayers( sImportDir, &ini, bGeneric, asChain );
			asChain.pop_back();
			continue;
		}

		BGAnimationLayer *pLayer = new BGAnimationLayer( bGeneric );
		pLayer->LoadFromIni( sDir, layer.pNode );
		AddChild( pLayer );
	}
}

void BGAnimation::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	LoadChildrenFromNode( sDir, pNode );
	ActorScroller::LoadFromNode( sDir, pNode );

	float fLengthSeconds;
	if( pNode->GetAttrValue( "LengthSeconds", fLengthSeconds ) )
	{
		// Whoever waits for the animation waits this long after "On".
		Actor *pDummy = new Actor;
		pDummy->SetName( "BGAnimation dummy" );
		pDummy->SetVisible( false );
		// A length of 12.5 becomes the command "sleep,12.500000".
		pDummy->AddCommand( "On", apActorCommands( new ActorCommands( ssprintf( "sleep,%f", fLengthSeconds ) ) ) );
		AddChild( pDummy );
	}
}

namespace
{
Actor *CreateBGAnimation( const CStdString &sDir, const XmlNode *pNode )
{
	BGAnimation *p = new BGAnimation;
	p->LoadFromNode( sDir, pNode );
	return p;
}

Actor *MakeBGAnimation( const CStdString &sPath )
{
	BGAnimation *p = new BGAnimation;
	p->LoadFromAniDir( sPath, true );
	return p;
}
// The comma expression makes the call run during static initialisation; the stored true carries no
// meaning.
const bool g_bInstallFolderMaker = ( ActorUtil::SetMakeFromPathFn( ActorUtil::FT_Directory, &MakeBGAnimation ), true );
}

REGISTER_ACTOR_CLASS_WITH_NAME( "BGAnimation", &CreateBGAnimation )
