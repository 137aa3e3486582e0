// Builds and releases the physics world of the fixed scene.
#include "scene/scene.h"

#include "render/DebugDrawer.h"

const float sphereRadius = 0.5f;
const float sphereMass = 1.0f;
const float spherePosX = -2.0f, spherePosY = 5.0f, spherePosZ = 0.0f;

const float boxSize = 1.0f;
const float boxMass = 1.0f;
const float boxPosX = 0.0f, boxPosY = 2.0f, boxPosZ = -3.0f;

const float floorWidth = 10.0f, floorHeight = 0.2f, floorDepth = 10.0f;
const float floorPosX = 0.0f, floorPosY = 0.0f, floorPosZ = 0.0f;

const float firstPlatformWidth = 3.0f, firstPlatformHeight = 0.2f, firstPlatformDepth = 0.5f;
const float firstPlatformPosX = 3.0f, firstPlatformPosY = 3.0f, firstPlatformPosZ = 0.0f;

const float secondPlatformWidth = 3.0f, secondPlatformHeight = 0.2f, secondPlatformDepth = 0.5f;
const float secondPlatformPosX = -1.0f, secondPlatformPosY = 4.0f, secondPlatformPosZ = 0.0f;

const float sphereMaterialDiffuse[4] = {0.06f, 0.29f, 0.65f, 1.0f};
const float boxMaterialDiffuse[4] = {0.16f, 0.65f, 0.29f, 1.0f};
const float floorMaterialDiffuse[4] = {0.55f, 0.64f, 0.36f, 1.0f};
const float platformMaterialDiffuse[4] = {0.74f, 0.53f, 0.19f, 1.0f};
const float colliderMaterialDiffuse[4] = {0.0f, 1.0f, 0.0f, 1.0f};

btDefaultCollisionConfiguration* collisionConfiguration = nullptr;
btCollisionDispatcher* dispatcher = nullptr;
btDbvtBroadphase* overlappingPairCache = nullptr;
btSequentialImpulseConstraintSolver* solver = nullptr;
btDiscreteDynamicsWorld* world = nullptr;

btSphereShape* sphereShape = nullptr;
btDefaultMotionState* sphereMotionState = nullptr;
btRigidBody* sphereRigidBody = nullptr;

btBoxShape* boxShape = nullptr;
btDefaultMotionState* boxMotionState = nullptr;
btRigidBody* boxRigidBody = nullptr;

btBoxShape* floorShape = nullptr;
btDefaultMotionState* floorMotionState = nullptr;
btRigidBody* floorRigidBody = nullptr;

btBoxShape* firstPlatformShape = nullptr;
btDefaultMotionState* firstPlatformMotionState = nullptr;
btRigidBody* firstPlatformRigidBody = nullptr;

btBoxShape* secondPlatformShape = nullptr;
btDefaultMotionState* secondPlatformMotionState = nullptr;
btRigidBody* secondPlatformRigidBody = nullptr;

btCollisionObject* explosion = nullptr;

DebugDrawer* debugDrawer = nullptr;

namespace {

// The quaternions are passed as written, not normalised: (1, 0, 0, 0) is a half-turn about x, and
// the platforms' half-turns about (0.985, ±0.174, 0) tilt their long edges by about 20 degrees.
btTransform startTransform(float x, float y, float z, const btQuaternion& rotation) {
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin(btVector3(x, y, z));
    transform.setRotation(rotation);
    return transform;
}

btBoxShape* makeBoxShape(float width, float height, float depth) {
    return new btBoxShape(btVector3(width / 2, height / 2, depth / 2));
}

// Creates a body of the given shape at its start pose and adds it to the world. A mass of 0 makes
// it static; only dynamic bodies get an inertia from their shape.
btRigidBody* addBody(btCollisionShape* shape, float mass, const btTransform& start,
                     btDefaultMotionState*& motionState, int group, int mask) {
    btVector3 localInertia(0, 0, 0);
    if (mass != 0.0f) {
        shape->calculateLocalInertia(mass, localInertia);
    }
    motionState = new btDefaultMotionState(start);
    auto* body = new btRigidBody(
        btRigidBody::btRigidBodyConstructionInfo(mass, motionState, shape, localInertia));
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setFriction(0.9f);
    body->setRestitution(0.7f);
    world->addRigidBody(body, group, mask);
    return body;
}

void deleteBody(btRigidBody* body, btDefaultMotionState* motionState, btCollisionShape* shape) {
    delete body;
    delete motionState;
    delete shape;
}

}  // namespace

void initPhysics() {
    collisionConfiguration =
        new btDefaultCollisionConfiguration(btDefaultCollisionConstructionInfo());
    dispatcher = new btCollisionDispatcher(collisionConfiguration);
    overlappingPairCache = new btDbvtBroadphase();
    solver = new btSequentialImpulseConstraintSolver();
    world = new btDiscreteDynamicsWorld(dispatcher, overlappingPairCache, solver,
                                        collisionConfiguration);
    world->setGravity(btVector3(0, -9.8f, 0));

    debugDrawer = new DebugDrawer();
    debugDrawer->setDebugMode(0);
    debugDrawer->toggleDebugFlag(collidersDebugMode);
    world->setDebugDrawer(debugDrawer);

    // Groups and masks: the sphere meets the floor, both platforms and the trigger; the box meets
    // only the floor and the trigger.
    const btQuaternion halfTurnAboutX(1, 0, 0, 0);

    sphereShape = new btSphereShape(sphereRadius);
    sphereRigidBody = addBody(sphereShape, sphereMass,
                              startTransform(spherePosX, spherePosY, spherePosZ, halfTurnAboutX),
                              sphereMotionState, 4, 1);

    boxShape = makeBoxShape(boxSize, boxSize, boxSize);
    boxRigidBody =
        addBody(boxShape, boxMass, startTransform(boxPosX, boxPosY, boxPosZ, halfTurnAboutX),
                boxMotionState, 8, 1);

    floorShape = makeBoxShape(floorWidth, floorHeight, floorDepth);
    floorRigidBody =
        addBody(floorShape, 0, startTransform(floorPosX, floorPosY, floorPosZ, halfTurnAboutX),
                floorMotionState, 1, 12);

    firstPlatformShape = makeBoxShape(firstPlatformWidth, firstPlatformHeight, firstPlatformDepth);
    firstPlatformRigidBody =
        addBody(firstPlatformShape, 0,
                startTransform(firstPlatformPosX, firstPlatformPosY, firstPlatformPosZ,
                               btQuaternion(0.985f, 0.174f, 0, 0)),
                firstPlatformMotionState, 1, 4);

    secondPlatformShape =
        makeBoxShape(secondPlatformWidth, secondPlatformHeight, secondPlatformDepth);
    secondPlatformRigidBody =
        addBody(secondPlatformShape, 0,
                startTransform(secondPlatformPosX, secondPlatformPosY, secondPlatformPosZ,
                               btQuaternion(0.985f, -0.174f, 0, 0)),
                secondPlatformMotionState, 1, 4);

    // The trigger has no contact response: bodies pass through it, yet the dispatcher still
    // builds contact manifolds for it, which is how the contact scan sees it.
    explosion = new btCollisionObject();
    explosion->setCollisionShape(new btSphereShape(1));
    btTransform origin;
    origin.setIdentity();
    explosion->setWorldTransform(origin);
    explosion->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world->addCollisionObject(explosion, 1, -1);
}

void cleanUp() {
    // The world goes first, while the broadphase and the dispatcher it detaches its objects
    // through still exist.
    delete world;
    delete solver;
    delete overlappingPairCache;
    delete dispatcher;
    delete collisionConfiguration;

    deleteBody(sphereRigidBody, sphereMotionState, sphereShape);
    deleteBody(floorRigidBody, floorMotionState, floorShape);
    deleteBody(firstPlatformRigidBody, firstPlatformMotionState, firstPlatformShape);
    deleteBody(secondPlatformRigidBody, secondPlatformMotionState, secondPlatformShape);
    delete debugDrawer;
    if (explosion != nullptr) {
        delete explosion->getCollisionShape();
        delete explosion;
    }
    deleteBody(boxRigidBody, boxMotionState, boxShape);
}
