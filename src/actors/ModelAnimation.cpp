/*
 * Reads a skeleton and its keyframes from text, then works out bone matrices for a given frame.
 * Loading fills Bones and nTotalFrames; InitPoses next sizes a caller's pose list and stores the
 * rest matrices in it, and UpdateBones rewrites the posed matrices of that same list. Posing
 * leaves the animation itself unchanged, so the state of a playing model sits in the caller's
 * list. Both passes walk Bones from first to last and read a parent's matrix from the list, so a
 * parent has to be finished before its child.
 */
#include "actors/ModelAnimation.h"
#include "core/RageMath.h"
#include "display/MilkshapeLineReader.h"
#include "files/RageFile.h"

namespace
{
// Names of bones and parents are kept to what the file format allows.
const size_t MAX_BONE_NAME = 31;

float ToDegrees( float fRadians ) { return float( fRadians * ModelAnimation::RADIANS_TO_DEGREES ); }

// Row 3 holds the translation. The other elements stay as they are, so the rotation has to be
// written first.
void SetTranslation( RageMatrix &m, const RageVector3 &v )
{
	m.m[3][0] = v.x;
	m.m[3][1] = v.y;
	m.m[3][2] = v.z;
}
}

CStdString ModelAnimation::LoadMilkshapeAsciiBones( const CStdString &sAniName, const CStdString &sPath )
{
	// Backslashes become slashes before the file is opened, and the error texts show the changed
	// path.
	CStdString sFixedPath = sPath;
	sFixedPath.Replace( '\\', '/' );
	RageFile f;
	if( !f.Open( sFixedPath, RageFile::READ ) )
	{
		Bones.clear();
		nTotalFrames = 0;
		return ssprintf( "Model:: Could not open \"%s\": %s", sFixedPath.c_str(), f.GetError().c_str() );
	}
	return LoadMilkshapeAsciiBones( f, sAniName, sFixedPath );
}

CStdString ModelAnimation::LoadMilkshapeAsciiBones( RageFileBasic &f, const CStdString &sAniName, const CStdString &sPath )
{
	m_sName = sAniName;
	Bones.clear();
	nTotalFrames = 0;

	MilkshapeLineReader in( f, sPath );
	// Each error exit of the parse goes through here, so a file that breaks off halfway leaves no
	// partial skeleton.
	auto Fail = [&]() { Bones.clear(); nTotalFrames = 0; return in.Error(); };
	while( in.Next() )
	{
		if( in.IsOuterLineToSkip() )
			continue;
		int iNumBones;
		// Outer lines that are not the section header are passed over. A second header replaces
		// the bones of the first.
		if( sscanf( in.Line(), "Bones: %d", &iNumBones ) != 1 )
			continue;
		if( iNumBones < 0 )
			return Fail();

		// Grown as the lines are read, never from the count.
		Bones.clear();
		// A count larger than the bones present runs out of lines and ends in Fail.
		for( int i = 0; i < iNumBones; ++i )
		{
			Bones.push_back( AnimationBone() );
			AnimationBone &bone = Bones.back();
			if( !in.ReadQuoted( bone.sName, MAX_BONE_NAME ) )
				return Fail();
			if( !in.Next() )
				return Fail();
			// A parent line that does not parse makes the bone a root, whereas a missing line is
			// an error.
			if( !MilkshapeLineReader::ParseQuoted( in.Line(), bone.sParentName, MAX_BONE_NAME ) )
				bone.sParentName = "";

			if( !in.Next() || sscanf( in.Line(), "%d %f %f %f %f %f %f", &bone.nFlags,
				&bone.Position.x, &bone.Position.y, &bone.Position.z,
				&bone.Rotation.x, &bone.Rotation.y, &bone.Rotation.z ) != 7 )
				return Fail();
			for( int k = 0; k < 3; ++k )
				bone.Rotation[k] = ToDegrees( bone.Rotation[k] );

			int iNumKeys;
			if( !in.ReadCount( iNumKeys ) )
				return Fail();
			for( int k = 0; k < iNumKeys; ++k )
			{
				AnimationBone::PositionKey key;
				if( !in.Next() || sscanf( in.Line(), "%f %f %f %f", &key.fTime, &key.Position.x, &key.Position.y, &key.Position.z ) != 4 )
					return Fail();
				bone.PositionKeys.push_back( key );
			}
			if( !in.ReadCount( iNumKeys ) )
				return Fail();
			for( int k = 0; k < iNumKeys; ++k )
			{
				AnimationBone::RotationKey key;
				if( !in.Next() || sscanf( in.Line(), "%f %f %f %f", &key.fTime, &key.Rotation.x, &key.Rotation.y, &key.Rotation.z ) != 4 )
					return Fail();
				for( int c = 0; c < 3; ++c )
					key.Rotation[c] = ToDegrees( key.Rotation[c] );
				bone.RotationKeys.push_back( key );
			}
		}
	}

	// Key times cut to whole frames; a time beyond the int range (or NaN)
	// cannot be a frame count and is left out.
	float fMax = 0;
	// The maximum starts at 0, so negative times do not count and a skeleton without keys has 0
	// frames. With keys at 1, 15 and 29.7 the total is 29. The limit is the largest float below
	// 2^31, which keeps the cast to int defined.
	for( const AnimationBone &bone : Bones )
	{
		for( const AnimationBone::PositionKey &k : bone.PositionKeys )
			if( k.fTime > fMax && k.fTime < 2147483520.0f )
				fMax = k.fTime;
		for( const AnimationBone::RotationKey &k : bone.RotationKeys )
			if( k.fTime > fMax && k.fTime < 2147483520.0f )
				fMax = k.fTime;
	}
	nTotalFrames = (int) fMax;
	return CStdString();
}

// With duplicate names the first bone wins.
int ModelAnimation::FindBoneByName( const CStdString &sName ) const
{
	for( size_t i = 0; i < Bones.size(); ++i )
		if( Bones[i].sName == sName )
			return (int) i;
	return -1;
}

// Refusing a parent at or after iBone keeps unfinished matrices from being read and breaks cycles,
// a bone naming itself included. If bone 2 names bone 5, the result is -1; an unknown name gives
// -1 as well.
int ModelAnimation::ParentOf( int iBone ) const
{
	const int p = FindBoneByName( Bones[iBone].sParentName );
	return p < iBone ? p : -1;
}

// The posed matrices start out equal to the rest matrices, so the list is usable before the first
// UpdateBones.
void ModelAnimation::InitPoses( std::vector<BonePose> &vPoses ) const
{
	vPoses.resize( Bones.size() );
	for( size_t i = 0; i < Bones.size(); ++i )
	{
		const AnimationBone &bone = Bones[i];
		BonePose &pose = vPoses[i];
		RageMatrixAngles( &pose.mRelative, bone.Rotation );
		SetTranslation( pose.mRelative, bone.Position );
		const int p = ParentOf( (int) i );
		if( p == -1 )
			pose.mAbsolute = pose.mRelative;
		else
			RageMatrixMultiply( &pose.mAbsolute, &vPoses[p].mAbsolute, &pose.mRelative );
		pose.mRelativeFinal = pose.mRelative;
		pose.mFinal = pose.mAbsolute;
	}
}

namespace
{
// The first key not before the frame is "next", the one before it
// "previous"; either may be missing.
template<class Key>
void FindKeys( const std::vector<Key> &v, float fFrame, const Key *&pPrev, const Key *&pNext )
{
	// Relies on keys in ascending time. With keys at 1, 10 and 20, frame 5 gives 1 and 10, frame 0
	// gives no previous key, and frame 25 gives 20 with no next key.
	pPrev = pNext = nullptr;
	for( size_t i = 0; i < v.size(); ++i )
		if( v[i].fTime >= fFrame )
		{
			pNext = &v[i];
			if( i > 0 )
				pPrev = &v[i - 1];
			return;
		}
	if( !v.empty() )
		pPrev = &v.back();
}

// How far the frame lies between two keys: frame 5 between 1 and 10 gives 4/9. A zero span gives 0
// instead of a division by zero.
template<class Key>
float Fraction( const Key &prev, const Key &next, float fFrame )
{
	const float fSpan = next.fTime - prev.fTime;
	return fSpan != 0 ? ( fFrame - prev.fTime ) / fSpan : 0;
}
}

// The list must come from InitPoses of this same animation, since the rest matrices are read from
// it.
void ModelAnimation::UpdateBones( float fFrame, std::vector<BonePose> &vPoses ) const
{
	ASSERT( vPoses.size() == Bones.size() );
	for( size_t i = 0; i < Bones.size(); ++i )
	{
		const AnimationBone &bone = Bones[i];
		BonePose &pose = vPoses[i];
		if( bone.PositionKeys.empty() && bone.RotationKeys.empty() )
		{
			pose.mFinal = pose.mAbsolute;
			continue;
		}

		// A kind without keys takes the rest value (relative to the rest
		// transform, that is no change).
		RageVector3 vPos( 0, 0, 0 );
		{
			const AnimationBone::PositionKey *pPrev, *pNext;
			FindKeys( bone.PositionKeys, fFrame, pPrev, pNext );
			if( pPrev && pNext )
			{
				const float s = Fraction( *pPrev, *pNext, fFrame );
				vPos = pPrev->Position + ( pNext->Position - pPrev->Position ) * s;
			}
			else if( pNext )
				vPos = pNext->Position;
			else if( pPrev )
				vPos = pPrev->Position;
		}

		// The keyed rotation and position form a change relative to the rest transform, which is
		// why the result is multiplied onto mRelative below.
		RageMatrix m;
		{
			const AnimationBone::RotationKey *pPrev, *pNext;
			FindKeys( bone.RotationKeys, fFrame, pPrev, pNext );
			if( pPrev && pNext )
			{
				const float t = Fraction( *pPrev, *pNext, fFrame );
				RageVector4 q;
				RageQuaternionSlerp( &q, RageQuatFromAngles( pPrev->Rotation ), RageQuatFromAngles( pNext->Rotation ), t );
				RageMatrixFromQuaternion( &m, q );
			}
			else if( pNext || pPrev )
				RageMatrixAngles( &m, ( pNext ? pNext : pPrev )->Rotation );
			else
				RageMatrixIdentity( &m );
		}
		SetTranslation( m, vPos );

		RageMatrixMultiply( &pose.mRelativeFinal, &pose.mRelative, &m );
		const int p = ParentOf( (int) i );
		if( p == -1 )
			pose.mFinal = pose.mRelativeFinal;
		else
			RageMatrixMultiply( &pose.mFinal, &vPoses[p].mFinal, &pose.mRelativeFinal );
	}
}
